// Measures the main window: start-up to the window shown and peak memory against
// a bare Qt window in the same run, a key press in the entry field to the first
// byte of its command on a serial line (a pseudo-terminal), the fixed waits
// between commands (timers of the event loop), the longest stall of the event
// loop while each key's sequence goes out, and the processor time of a running
// session that is idle.
//
// Run without arguments; it starts itself with --startup-child for each start-up.
// --startup measures the start-up only, --stalls the event loop's stalls only.
// On a busy machine the times wander; the instructions of one start do not:
// valgrind --tool=callgrind mainwindow_bench --startup-child, against bare_window.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/PathCatalogue.h"
#include "app/Trainer.h"
#include "app/ui/Application.h"
#include "app/ui/Main.h"
#include "app/ui/QtDialogs.h"
#include "app/ui/QtPrompts.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/ui/QtSequencer.h"
#include "core/KeyerLink.h"
#include "keyer/PortConnection.h"
#include "keyer/ui/Connect.h"
#include "softkeyer/AudioOutput.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SoftKeyerPort.h"
#include "tests/fakes/FakeSeams.h"

// The environment handed to posix_spawn, so the children inherit QT_QPA_PLATFORM as main sets it.
extern char** environ;

namespace {

// CLOCK_MONOTONIC is one clock for the whole system, so a time a child prints can be subtracted
// from one the parent took before spawning it.
long long monotonicNs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// Takes the values by value so sorting leaves the caller's order alone; for an even count it
// returns the upper of the two middle values, and 0 for an empty vector.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string temporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zpt-bench-XXXXXX").string();
    // Exits with 2 when no folder can be made, since nothing can be measured without one.
    if (!::mkdtemp(pattern.data()))
        std::exit(2);
    return pattern;
}

// The program's own composition, as its entry point builds it.
int startupChild(int argc, char** argv)
{
    zpt::Application app(argc, argv);
    // A fresh folder per child, so restart and state files from one start cannot speed up the
    // next.
    const std::string folder = temporaryFolder();
    {
        // All the parts live in this block so they are destroyed before their folder is removed;
        // each is built after the ones it takes, and the keyer gets its dialogs afterwards because
        // the dialogs themselves take the keyer.
        zpt::TfmMain fmMain;
        zpt::QtPrompts prompts(&fmMain);
        zpt::softkeyer::KeyerState softKeyerState(folder + "/" + zpt::softkeyer::KeyerState::fileName);
        zpt::MersenneRandom softKeyerRandom;
        zpt::softkeyer::SoftKeyer softKeyer(softKeyerState, softKeyerRandom);
        zpt::softkeyer::SoundOutputs soundCard([&prompts](const std::string& text) { prompts.message(text); });
        zpt::softkeyer::SoftKeyerPort softKeyerPort(softKeyer, [&soundCard] { return soundCard(); });
        zpt::PortConnection keyer(zpt::PortConnectionSetup{
            prompts, folder + "/" + zpt::PathCatalogue::relativeName(zpt::PathEntry::CommRestart),
            zpt::PortSources{"/dev", "/sys/class/tty", folder + "/" + zpt::extraPortsFileName},
            {&softKeyerPort}, zpt::uiThreadPost(&app)});
        zpt::SystemClock clock;
        zpt::QtSequencer sequencer;
        zpt::MersenneRandom random;
        zpt::QtDialogs dialogs(&fmMain, zpt::DialogSeams{prompts, keyer, sequencer, random, folder, &keyer});
        keyer.setDialogs(&dialogs);
        zpt::Trainer trainer(folder, zpt::TrainerSeams{fmMain, prompts, dialogs, keyer, clock, sequencer, random});
        fmMain.attach(trainer);
        fmMain.show();
        // Returning 1 prints nothing, so the parent's parse fails and that start counts as -1 in
        // every figure.
        if (!QTest::qWaitForWindowExposed(&fmMain))
            return 1;
        const long long shown = monotonicNs();
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        const long cpuUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
                            usage.ru_stime.tv_usec;
        // The same three figures in the same order as the bare window prints them: monotonic ns
        // when shown, peak resident memory in KiB, user plus system CPU in µs; runChild parses
        // both alike.
        std::printf("%lld %ld %ld\n", shown, usage.ru_maxrss, cpuUs);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// One start as seen by the parent: milliseconds from spawn to window shown, peak memory in MiB and
// processor time in ms, each -1 when the child's output could not be parsed.
struct Start {
    double ms;
    double peakMiB;
    double cpuMs;
};

Start runChild(const std::vector<std::string>& args)
{
    int out[2];
    if (::pipe(out) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the read end is closed in the
    // child.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Taken just before the spawn, so the figure includes creating the process and loading the
    // program.
    const long long started = monotonicNs();
    // posix_spawn does not search PATH, so args[0] must be a path to the program.
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        std::exit(2);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    long long shown = 0;
    long peakKiB = 0;
    long cpuUs = 0;
    if (std::sscanf(text.c_str(), "%lld %ld %ld", &shown, &peakKiB, &cpuUs) != 3)
        return {-1, -1, -1};
    // ns to ms by 1e6, KiB to MiB by 1024 and µs to ms by 1000: a peak of 81,920 KiB gives 80 MiB.
    return {static_cast<double>(shown - started) / 1e6, static_cast<double>(peakKiB) / 1024.0,
            static_cast<double>(cpuUs) / 1000.0};
}

// Starts taken in turns with the bare window, so a busy machine slows both alike.
constexpr int startupRuns = 21;

void measureStartup(const std::string& self)
{
    std::vector<double> mainMs, mainMiB, bareMs, bareMiB, mainCpu, bareCpu;
    // Both programs start once unmeasured, so the first measured start does not read files from
    // disk that later starts find cached.
    runChild({self, "--startup-child"}); // warm the file cache for both
    runChild({ZPT_BARE_WINDOW});
    for (int i = 0; i < startupRuns; ++i) {
        const Start m = runChild({self, "--startup-child"});
        const Start b = runChild({ZPT_BARE_WINDOW});
        mainMs.push_back(m.ms);
        mainMiB.push_back(m.peakMiB);
        bareMs.push_back(b.ms);
        bareMiB.push_back(b.peakMiB);
        mainCpu.push_back(m.cpuMs);
        bareCpu.push_back(b.cpuMs);
    }
    // Ratios are main over bare: a median of 300 ms against 150 ms prints 2.00.
    const double mm = median(mainMs), bm = median(bareMs), mr = median(mainMiB), br = median(bareMiB);
    std::printf("start-up to window shown (median of %d): main window %.1f ms, bare Qt window %.1f ms, ratio %.2f\n",
                startupRuns, mm, bm, mm / bm);
    std::printf("processor time to window shown (median of %d): main window %.1f ms, bare Qt window %.1f ms, "
                "ratio %.2f\n",
                startupRuns, median(mainCpu), median(bareCpu), median(mainCpu) / median(bareCpu));
    std::printf("peak memory at window shown (median of %d): main window %.1f MiB, bare Qt window %.1f MiB, "
                "ratio %.2f\n",
                startupRuns, mr, br, mr / br);
}

// The far end of a serial line: the program opens the other side of this
// pseudo-terminal as its keyer port; here the arrival time of each command is noted.
class FarEnd {
public:
    FarEnd()
    {
        int slave = -1;
        // openpty yields a master and a slave; the program under test opens the slave by its path,
        // and this side reads the master.
        if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
            std::exit(2);
        termios raw {};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
        devicePath_ = ::ttyname(slave);
        ::close(slave);
        reader_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                // EIO means the line is not open yet or no longer open: waits a millisecond and
                // retries unless stopping.
                if (n < 0 && errno == EIO) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1)); // nobody has the line open
                    if (stop_)
                        return;
                    continue;
                }
                if (n <= 0 || stop_)
                    return;
                const long long at = monotonicNs();
                std::lock_guard lock(mutex_);
                // Each '<' counts as the start of one command; commands that arrive in one read
                // all get the same time.
                for (ssize_t i = 0; i < n; ++i)
                    if (buffer[i] == '<')
                        arrivals_.push_back(at);
            }
        });
    }
    ~FarEnd()
    {
        stop_ = true;
        ::close(master_);
        reader_.join();
    }
    const std::string& devicePath() const { return devicePath_; }
    // Returns a copy under the lock, so callers can look through it while the reader keeps
    // appending.
    std::vector<long long> arrivals()
    {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        arrivals_.clear();
    }

private:
    int master_ = -1;
    std::string devicePath_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::mutex mutex_;
    std::vector<long long> arrivals_;
};

// The waits between commands are timers of the event loop, so it runs meanwhile.
void settle(FarEnd& keyer, std::size_t commands)
{
    // A 10 s deadline, so a command that never comes ends the wait instead of hanging; qWait keeps
    // the event loop and its timers running meanwhile.
    const long long deadline = monotonicNs() + 10'000'000'000LL;
    while (keyer.arrivals().size() < commands && monotonicNs() < deadline)
        QTest::qWait(1);
}

// The main window on a running open-ended session, its keyer port connected to
// the far end of a pseudo-terminal: the program's own parts but for the boxes.
struct SessionOnALine {
    // Members are built in declaration order: the line first, so its device path exists before the
    // port connects, and the trainer last, after every part it takes; they are destroyed in
    // reverse.
    FarEnd line;
    zpt::TfmMain fmMain;
    zpt::test::FakePrompts prompts;
    zpt::test::FakeDialogs dialogs;
    zpt::PortConnection port;
    zpt::SystemClock clock;
    zpt::QtSequencer sequencer;
    zpt::MersenneRandom random;
    zpt::Trainer trainer;

    SessionOnALine(QApplication& app, const std::string& folder)
        : port(zpt::PortConnectionSetup{
              prompts, folder + "/" + zpt::PathCatalogue::relativeName(zpt::PathEntry::CommRestart),
              zpt::PortSources{"/dev", "/sys/class/tty", folder + "/" + zpt::extraPortsFileName},
              {}, zpt::uiThreadPost(&app)}),
          trainer(folder, zpt::TrainerSeams{fmMain, prompts, dialogs, port, clock, sequencer, random})
    {
        // The keyer line's usual choice with only the port name changed to the pseudo-terminal's
        // slave.
        zpt::PortChoice choice = zpt::keyerLineChoice();
        choice.portName = line.devicePath();
        port.connect(choice);
        // Without an open port no command could reach the far end, so the run ends with 2.
        if (!port.portConnected()) {
            std::printf("the keyer port %s could not be opened\n", line.devicePath().c_str());
            std::exit(2);
        }
        fmMain.attach(trainer);
        zpt::OperatorProfile& p = trainer.state().profile;
        p.operatorCall = "QX0Z";
        p.operatorSpeed = "25";
        // Each prepared message is one command beginning with '<', the byte the far end counts.
        p.preparedCq = "<M,CQ TEST,600,25,200,>";
        p.preparedQrl = "<M,QRL?,600,25,200,>";
        p.preparedExchange = "<M,@ 5NN,600,25,200,>";
        p.preparedTu = "<M,TU,600,25,200,>";
        p.preparedCallRequest = "<M,CL?,600,25,200,>";
        p.preparedNameRequest = "<M,NAME?,600,25,200,>";
        p.preparedNumberRequest = "<M,NR?,600,25,200,>";
        p.preparedAgn = "<M,AGN,600,25,200,>";
        trainer.state().callersToSend = {"K1ABC,BOB,12,"};
        trainer.state().callerMessages = {"<D,K1ABC,BOB,12,600,25,200,>"};
        fmMain.show();
        if (!QTest::qWaitForWindowExposed(&fmMain))
            std::exit(2);
        trainer.startSession(); // open-ended: runs until stopped
        // Waits for the first command after the start, so the line is quiet before the first
        // measured press clears it.
        settle(line, 1);
    }
};

void measureKeysAndIdle(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string folder = temporaryFolder();
    {
        SessionOnALine session(app, folder);
        zpt::TfmMain& fmMain = session.fmMain;
        FarEnd& line = session.line;
        zpt::Trainer& trainer = session.trainer;
        std::vector<double> pressToByte, waitError750, waitError500;
        // Twenty F5 presses, each expected to send two commands 750 ms apart; arrivals at 0 and
        // 751.2 ms give an overrun of 1.2 ms.
        for (int i = 0; i < 20; ++i) {
            line.clear();
            const long long pressed = monotonicNs();
            QTest::keyClick(fmMain.ebEntry, Qt::Key_F5);
            settle(line, 2);
            const auto a = line.arrivals();
            // A press that did not produce two commands within the deadline is left out of every
            // figure.
            if (a.size() < 2)
                continue;
            pressToByte.push_back(static_cast<double>(a[0] - pressed) / 1e6);
            waitError750.push_back(static_cast<double>(a[1] - a[0]) / 1e6 - 750.0);
        }
        for (int i = 0; i < 10; ++i) {
            fmMain.ebEntry->setText("K1ABC");
            // Reset before every press, so each Enter on K1ABC takes the same path and sends two
            // commands 500 ms apart.
            trainer.state().exchangeSent = false;
            line.clear();
            const long long pressed = monotonicNs();
            QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
            settle(line, 2);
            const auto a = line.arrivals();
            if (a.size() < 2)
                continue;
            pressToByte.push_back(static_cast<double>(a[0] - pressed) / 1e6);
            waitError500.push_back(static_cast<double>(a[1] - a[0]) / 1e6 - 500.0);
        }
        // Returns 0 for an empty vector, so a run with no measured presses still prints.
        auto maxOf = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
        std::printf("key press to first byte on the line (F5 and Enter, %zu presses): median %.3f ms, max %.3f ms\n",
                    pressToByte.size(), median(pressToByte), maxOf(pressToByte));
        std::printf("750 ms wait, byte to byte: median overrun %.3f ms, max %.3f ms\n", median(waitError750),
                    maxOf(waitError750));
        std::printf("500 ms wait, byte to byte: median overrun %.3f ms, max %.3f ms\n", median(waitError500),
                    maxOf(waitError500));

        fmMain.ebEntry->clear();
        rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        const long long from = monotonicNs();
        // The event loop runs for 20 s with the session going and nothing pressed.
        QTimer::singleShot(20'000, &app, &QApplication::quit);
        app.exec();
        rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        const long long to = monotonicNs();
        auto cpuUs = [](const rusage& r) {
            return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1'000'000.0 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
        };
        // CPU µs over wall µs as a percentage: 40,000 µs of CPU across 20,000,000 µs is 0.2 % of
        // one core.
        const double share = (cpuUs(after) - cpuUs(before)) / (static_cast<double>(to - from) / 1000.0) * 100.0;
        std::printf("running session, port open with its reader thread, nothing happening, 20 s: %.3f %% of one core (clock shows %s)\n",
                    share, fmMain.ebRemainingTime->text().toStdString().c_str());
        trainer.stopSession();
    }
    std::filesystem::remove_all(folder);
}

// Notes the gaps between the turns of the event loop: a 1 ms timer that fires
// late by the length of whatever held the loop.
class StallProbe {
public:
    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        // Each firing compares the time since the previous one with the longest so far; a firing
        // held back by other work shows up as a long gap.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const long long now = monotonicNs();
            if (last_ && now - last_ > longest_)
                longest_ = now - last_;
            last_ = now;
        });
    }
    void start()
    {
        // Starts from now, so the first gap is measured from start and not from 0.
        longest_ = 0;
        last_ = monotonicNs();
        timer_.start();
    }
    // The longest gap since start, less the timer's own millisecond.
    double stopMs()
    {
        timer_.stop();
        // A longest gap of 3.4 ms gives 2.4 ms; a timer firing early never gives less than 0.
        return std::max(0.0, static_cast<double>(longest_) / 1e6 - 1.0);
    }

private:
    QTimer timer_;
    long long last_ = 0;
    long long longest_ = 0;
};

// One key or button and what goes out on the line after it: the offsets of its
// commands from the first, in milliseconds.
struct Flow {
    // name is printed; entry is put into the entry field before each press; offsets hold one value
    // per expected command, and neighbours with equal offsets are commands sent together.
    const char* name;
    const char* entry;
    std::function<void(zpt::TfmMain&)> press;
    std::vector<long> offsets;
};

void measureStalls(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string folder = temporaryFolder();
    {
        SessionOnALine session(app, folder);
        const auto key = [](Qt::Key k) { return [k](zpt::TfmMain& w) { QTest::keyClick(w.ebEntry, k); }; };
        // Takes a pointer to a button member, so the button is looked up on whichever window the
        // press is given.
        const auto button = [](QPushButton* zpt::TfmMain::*b) {
            return [b](zpt::TfmMain& w) { QTest::mouseClick(w.*b, Qt::LeftButton); };
        };
        // Offsets for the F1 button: two zeros, then 0 to 4500 in steps of 500, then 5500, which
        // is 13 commands.
        std::vector<long> pollOffsets{0, 0};
        for (long i = 0; i < 10; ++i)
            pollOffsets.push_back(500 * i);
        pollOffsets.push_back(5500);
        const Flow flows[] = {
            {"F1 key", "", key(Qt::Key_F1), {0, 0, 500}},
            {"F1 button", "", button(&zpt::TfmMain::bnCallCQ), pollOffsets},
            {"F5 key", "", key(Qt::Key_F5), {0, 750}},
            {"F6 key", "", key(Qt::Key_F6), {0, 750}},
            {"F7 key", "", key(Qt::Key_F7), {0, 750}},
            {"F8 key", "", key(Qt::Key_F8), {0, 750}},
            {"Enter, empty", "", key(Qt::Key_Return), {0, 0, 500}},
            {"Enter, call", "K1ABC", key(Qt::Key_Return), {0, 500}},
            {"Enter, name", "BOB", key(Qt::Key_Return), {0, 750}},
            {"Enter, number", "12", key(Qt::Key_Return), {0, 750}},
            {"Enter, call and name", "K1ABC BOB", key(Qt::Key_Return), {0, 500}},
            {"Enter, call and number", "K1ABC 12", key(Qt::Key_Return), {0, 750}},
            {"Enter, name and number", "BOB 12", key(Qt::Key_Return), {0, 750}},
            {"Enter, complete", "K1ABC BOB 12", key(Qt::Key_Return), {0, 500, 500}},
            {"F3 key", "K1ABC BOB 12", key(Qt::Key_F3), {0, 500, 500}},
        };
        constexpr int rounds = 5;
        auto maxOf = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
        StallProbe probe;
        // What the machine itself does to a 1 ms timer with nothing to do: the floor of the figures below.
        std::vector<double> idle;
        // Ten half-second waits with nothing going on give the machine's own delay of the 1 ms
        // timer.
        for (int i = 0; i < 10; ++i) {
            probe.start();
            const long long until = monotonicNs() + 500'000'000LL;
            while (monotonicNs() < until)
                QTest::qWait(1);
            idle.push_back(probe.stopMs());
        }
        std::printf("longest stall of the idle event loop, 10 x 0.5 s: median %.2f ms, max %.2f ms\n", median(idle),
                    *std::max_element(idle.begin(), idle.end()));
        std::vector<double> pressToByte, wireErrors;
        std::printf("longest stall of the event loop while the sequence goes out (%d rounds each):\n", rounds);
        for (const Flow& flow : flows) {
            std::vector<double> stalls, flowWire, flowPress, drift;
            for (int round = 0; round < rounds; ++round) {
                session.fmMain.ebEntry->setText(flow.entry);
                // Reset every round, so each round of a flow starts from the same state.
                session.trainer.state().exchangeSent = false;
                session.line.clear();
                probe.start();
                const long long pressed = monotonicNs();
                flow.press(session.fmMain);
                settle(session.line, flow.offsets.size());
                // Until the sequencer is idle again, and a little after.
                while (session.sequencer.busy())
                    QTest::qWait(1);
                // 50 ms more after the sequencer is idle, so a stall just after the last command
                // is still caught.
                const long long deadline = monotonicNs() + 50'000'000LL;
                while (monotonicNs() < deadline)
                    QTest::qWait(1);
                stalls.push_back(probe.stopMs());
                const auto a = session.line.arrivals();
                // A round with the wrong number of commands is named and its times on the wire
                // left out, though its stall is already kept.
                if (a.size() != flow.offsets.size()) {
                    std::printf("  %s: %zu commands instead of %zu\n", flow.name, a.size(), flow.offsets.size());
                    continue;
                }
                flowPress.push_back(static_cast<double>(a[0] - pressed) / 1e6);
                // Each pause on the wire against its length, and the last command against its planned
                // offset from the first (the pauses' errors added up).
                for (std::size_t i = 1; i < a.size(); ++i)
                    if (flow.offsets[i] != flow.offsets[i - 1])
                        flowWire.push_back(std::abs(static_cast<double>(a[i] - a[i - 1]) / 1e6 -
                                                    static_cast<double>(flow.offsets[i] - flow.offsets[i - 1])));
                // Offsets start at 0, so the last one is the planned time from the first command
                // to the last.
                drift.push_back(std::abs(static_cast<double>(a.back() - a.front()) / 1e6 -
                                         static_cast<double>(flow.offsets.back())));
            }
            std::printf("  %-22s stall median %5.2f ms, max %6.2f ms; pause error max %5.2f ms; last command off by "
                        "max %5.2f ms; press to byte max %5.2f ms\n",
                        flow.name, median(stalls), maxOf(stalls), maxOf(flowWire), maxOf(drift), maxOf(flowPress));
            // Each flow's figures also go into the totals printed after all flows.
            wireErrors.insert(wireErrors.end(), flowWire.begin(), flowWire.end());
            pressToByte.insert(pressToByte.end(), flowPress.begin(), flowPress.end());
        }
        std::printf("pauses on the wire against their lengths (%zu): median error %.3f ms, max %.3f ms\n",
                    wireErrors.size(), median(wireErrors), maxOf(wireErrors));
        std::printf("key press to first byte over all flows (%zu presses): median %.3f ms, max %.3f ms\n",
                    pressToByte.size(), median(pressToByte), maxOf(pressToByte));
        session.trainer.stopSession();
    }
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 1 && std::string(argv[1]) == "--startup-child")
        return startupChild(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--stalls") {
        measureStalls(argc, argv);
        return 0;
    }
    // Start-up runs first and spawns this program again by its own path, before this process makes
    // its own QApplication.
    measureStartup(zpt::executablePath());
    // --startup ends after the start-up figures; without arguments the key, idle and stall
    // measurements follow.
    if (argc > 1 && std::string(argv[1]) == "--startup")
        return 0;
    measureKeysAndIdle(argc, argv);
    measureStalls(argc, argv);
    return 0;
}
