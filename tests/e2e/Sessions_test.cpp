// A whole 1-minute session of each contest, worked by key presses against the
// software keyer on a pseudo-terminal; the saved log is then read line by line
// against what the keyer really sounded.

#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "KeyerEvent.h"
#include "ProgramFolder.h"
#include "VirtualDisplay.h"
#include "core/TextFile.h"
#include "keyer/KeyerCommand.h"
#include "settings/SettingsFile.h"

namespace zpt::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto windowTimeout = 60s;
constexpr auto keyerTimeout = 20s;
constexpr const char* mainWindowTitle = "Simulator de|^ZPT Simulator$";

// What the operator sends; the keyer reports these texts too, and they are told
// apart from the callers by their text.
constexpr const char* operatorCall = "ZZ9ZZ";
constexpr const char* cqText = "CQ ZZ9ZZ";
constexpr const char* tuText = "TU ZZ9ZZ";
constexpr int operatorPitch = 600;

struct ContestCase {
    std::string contestName;
    std::string exchangeText;                 // the operator's exchange after the worked call
    std::vector<std::string> poolLines;       // the callers to send, as the pool holds them
    bool arrl = false;
};

ContestCase vexilZpt()
{
    return {"Vexil ZPT",
            "ZED 321",
            {"<D,K1ABC,DAVE,123,30,28,200,>", "<D,W2XYZ,ANNA,45,-40,26,180,>", "<D,G4DEF,JOHN,7,60,30,220,>",
             "<D,VE3GHI,MARY,2001,-70,27,160,>", "<D,N5JKL,PETE,88,20,29,190,>", "<D,DL6MNO,KARL,512,-20,25,210,>",
             "<D,JA7PQR,KEN,36,50,28,170,>", "<D,K8STU,SUE,999,-50,26,200,>", "<D,W9VWX,BOB,14,10,30,230,>",
             "<D,F5YZA,LUC,640,-30,27,180,>", "<D,KB1BCD,AMY,77,40,29,200,>", "<D,AA2EFG,TOM,300,-60,28,190,>"},
            false};
}

ContestCase arrlDxCw()
{
    return {"ARRL DX CW",
            "5NN MA",
            {"<D,DL1ABC,5NN,100,30,28,200,>", "<D,G3XYZ,5NN,KW,-40,26,180,>", "<D,JA1DEF,5NN,500,60,30,220,>",
             "<D,F6GHI,5NN,100,-70,27,160,>", "<D,EA3JKL,5NN,400,20,29,190,>", "<D,I2MNO,5NN,KW,-20,25,210,>",
             "<D,OH2PQR,5NN,1000,50,28,170,>", "<D,SM5STU,5NN,100,-50,26,200,>", "<D,PA3VWX,5NN,200,10,30,230,>",
             "<D,ON4YZA,5NN,KW,-30,27,180,>", "<D,OK1BCD,5NN,600,40,29,200,>", "<D,HA5EFG,5NN,100,-60,28,190,>"},
            true};
}

// The keyer's reports, kept in order; each wait takes the next matching one.
class KeyerReports {
public:
    explicit KeyerReports(ChildProcess& keyer) : keyer_(keyer) {}

    std::optional<KeyerEvent> next(std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            const auto line = keyer_.readLine(left);
            if (!line)
                return std::nullopt;
            if (auto event = parseKeyerEvent(*line)) {
                all_.push_back(*event);
                return event;
            }
        }
    }

    // The next transmission by a caller, skipping the operator's own.
    std::optional<KeyerEvent> nextFromCaller(const std::string& exchangeText, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            auto event = next(left);
            if (!event)
                return std::nullopt;
            const std::string& t = event->text;
            const bool ours = t == "QRL?" || t == cqText || t == tuText ||
                              (t.size() > exchangeText.size() &&
                               t.compare(t.size() - exchangeText.size(), exchangeText.size(), exchangeText) == 0);
            if (!ours)
                return event;
        }
    }

    bool waitForText(const std::string& text, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            auto event = next(left);
            if (!event)
                return false;
            if (event->text == text)
                return true;
        }
    }

private:
    ChildProcess& keyer_;
    std::vector<KeyerEvent> all_;
};

// A QSO as worked: what the keyer sounded for the caller and what was typed.
struct WorkedQso {
    KeyerEvent call;
    std::string exchange;      // the caller's exchange as sounded, without a repeated call
    std::string typedCall;
};

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        out.push_back(word);
    return out;
}

// A call with its last character changed: a copying error the log must mark.
std::string miscopied(std::string call)
{
    call.back() = call.back() == 'Q' ? 'X' : 'Q';
    return call;
}

class Sessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!toolInstalled("Xvfb") || !toolInstalled("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (tools/setup.sh installs them)";
        if (folder_.keyer().empty())
            GTEST_SKIP() << "the software keyer is not built";
#ifndef ZPT_E2E_WHOLE_SESSIONS
        GTEST_SKIP() << "the start-up questions and the main window's session controls are not in this program yet";
#endif
        display_ = std::make_unique<VirtualDisplay>();
        ASSERT_TRUE(display_->available()) << "the virtual display did not start";
    }

    // Everything the program asks at start-up is stored, so one key answers each question.
    void storeSettings(const ContestCase& contest, const std::string& port)
    {
        const auto path = [this](const char* name) { return folder_.file(name); };
        writeLines(path("ExtraPorts.txt"), {port});
        writeSettingsFile(path("CommRestart.rst"), {{"PORTNAME", port},
                                                    {"PORTBAUD", "9600"},
                                                    {"PORTDBITS", "8"},
                                                    {"PORTSTOPBITS", "1"},
                                                    {"PORTPARITY", "None"}});
        writeSettingsFile(path("ContestRestart.rst"), {{"CONTEST_NAME", contest.contestName}});
        writeSettingsFile(path("UserRestart.rst"), {{"USERCALL", operatorCall},
                                                    {"USERNAME", "ZED"},
                                                    {"USERNUMBER", "321"},
                                                    {"USERSTATEPROVINCE", "MA"},
                                                    {"USERPITCH", std::to_string(operatorPitch)},
                                                    {"USERSTONEVOL", "50"},
                                                    {"USERSPEED", "30"},
                                                    {"USERCQMSG", cqText},
                                                    {"USEREXMSG", contest.exchangeText},
                                                    {"USERTUMSG", tuText},
                                                    {"REQCALL", "CALL?"},
                                                    {"REQNAME", "NAME?"},
                                                    {"REQNUMBER", "NR?"}});
        writeSettingsFile(path("ConfigRestart.rst"), {{"SESSION_DURATION", "1"},
                                                      {"OPEN_ENDED", "NO"},
                                                      {"RANDOM_CALLERS", "NO"},
                                                      {"PREFILL_BONUS", "NO"},
                                                      {"RUBBER_CLOCK", "NO"}});
        const std::string pool = path("Callers.pool");
        writeLines(pool, contest.poolLines);
        writeLines(path("CallersToSendRestart.rst"), contest.poolLines);
        writeSettingsFile(path("ImportMembersRestart.rst"),
                          {{"MEMBERS_SOURCE", path("members.csv")},
                           {"SAVE_IMPORT_TO", pool},
                           {"NUM_CALLERS", std::to_string(contest.poolLines.size())},
                           {"CALLERS_PITCH_LIMIT", "100"},
                           {"CALLERS_MIN_SPEED", "25"},
                           {"CALLERS_MAX_SPEED", "30"},
                           {"CALLERS_MIN_VOLUME", "60"},
                           {"CALLERS_MAX_VOLUME", "90"}});
    }

    std::string waitFor(const std::string& title)
    {
        const auto window = display_->waitForWindow(title, windowTimeout);
        if (!window) {
            keepScreen(title);
            ADD_FAILURE() << "no window \"" << title << "\" appeared; " << folder_.read("trainer-errors.txt");
            return {};
        }
        return *window;
    }

    void answerYes(const std::string& title)
    {
        const auto box = waitFor(title);
        ASSERT_FALSE(box.empty());
        ASSERT_TRUE(display_->key(box, {"alt+y"}));
        ASSERT_TRUE(display_->waitForWindowGone(title, windowTimeout)) << title << " stayed open";
    }

    // When ZPT_E2E_SCREENS names a folder, the screen is kept there as it was
    // when an awaited window did not come (X's dump format; `convert` reads it).
    void keepScreen(const std::string& what, const std::string& window = {})
    {
        const char* folder = std::getenv("ZPT_E2E_SCREENS");
        if (!folder || !*folder)
            return;
        std::string name;
        for (char c : what)
            name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        std::vector<std::string> args{"xwd", "-silent", "-out", std::string(folder) + "/" + name + ".xwd"};
        if (window.empty())
            args.push_back("-root");
        else
            args.insert(args.end(), {"-id", window});
        runCommand(ChildOptions{args, {display_->environment()}, {}, {}});
    }

    // A box that tells the session has ended, when a key came too late.
    void dismissAdvisory()
    {
        for (const auto& box : display_->windows("^Advisory$"))
            display_->key(box, {"Return"});
    }

    // The start-up questions, each kept with Yes.
    bool answerStartupQuestions()
    {
        for (const char* title : {"^Current Contest$", "^Advisory$" /* reconnect to the stored port */,
                                  "^Current User Information$", "^Current Session Information$",
                                  "^Current Caller Pool$"}) {
            answerYes(title);
            if (HasFatalFailure())
                return false;
        }
        return true;
    }

    // Through the start-up questions into a running session; the main window.
    std::string startSession()
    {
        if (!answerStartupQuestions())
            return {};
        const std::string main = waitFor(mainWindowTitle);
        if (main.empty())
            return {};
        // Enter on the empty entry field starts the session; the stored port is
        // offered again and connected from its dialog.
        EXPECT_TRUE(display_->key(main, {"Return"}));
        const auto portDialog = waitFor("^Serial Port Connect/Disconnect$");
        if (portDialog.empty())
            return {};
        EXPECT_TRUE(display_->key(portDialog, {"Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
        EXPECT_TRUE(display_->waitForWindowGone("^Serial Port Connect/Disconnect$", windowTimeout));
        return main;
    }

    void workSession(const ContestCase& contest);
    void checkLog(const ContestCase& contest, const std::vector<std::string>& lines,
                  const std::vector<WorkedQso>& worked);

    ProgramFolder folder_;
    std::unique_ptr<VirtualDisplay> display_;
};

void Sessions::workSession(const ContestCase& contest)
{
    ChildProcess keyer(folder_.keyerStart());
    const auto port = keyer.readLine(keyerTimeout);
    ASSERT_TRUE(port && !port->empty()) << "the software keyer gave no port; " << folder_.read("keyer-errors.txt");
    storeSettings(contest, *port);

    ChildProcess trainer(folder_.trainerStart(display_->environment()));
    const std::string main = startSession();
    ASSERT_FALSE(main.empty());

    KeyerReports reports(keyer);
    ASSERT_TRUE(reports.waitForText("QRL?", keyerTimeout)) << "the session start sent nothing to the keyer";
    const auto started = Clock::now();

    // Enter on the empty field calls CQ; from then on each logged QSO brings the next caller.
    ASSERT_TRUE(display_->key(main, {"Return"}));
    std::vector<WorkedQso> worked;
    while (Clock::now() - started < 120s) {
        const auto call = reports.nextFromCaller(contest.exchangeText, 15s);
        if (!call)
            break;
        const std::string typedCall = worked.size() == 1 ? miscopied(call->text) : call->text;
        display_->type(main, typedCall);
        display_->key(main, {"Return"});
        const auto answer = reports.nextFromCaller(contest.exchangeText, 15s);
        if (!answer)
            break;
        // A caller who hears the wrong call sends the right one again before the exchange.
        auto heard = words(answer->text);
        if (!heard.empty() && heard.front() == call->text)
            heard.erase(heard.begin());
        std::string exchange;
        for (const auto& w : heard)
            exchange += (exchange.empty() ? "" : " ") + w;
        // The signal report of ARRL DX CW is never copied; the power is.
        const std::string typed = contest.arrl && !heard.empty() ? heard.back() : exchange;
        display_->type(main, " " + typed);
        display_->key(main, {"Return"});
        worked.push_back({*call, exchange, typedCall});
        if (worked.size() == 3)
            keepScreen(contest.contestName + " session", main);
    }
    ASSERT_GE(worked.size(), 2u) << "too few QSOs were worked in the minute";

    // No caller for a while: the clock has come down to its last seconds, and the
    // session has run out by now. A late key may have met "Session has ended".
    while (Clock::now() - started < 63s)
        std::this_thread::sleep_for(200ms);
    dismissAdvisory();

    // File > Exit offers to save the log: Yes, and the proposed name in the
    // contest's log folder. The menu bar is opened with a click on "File", its
    // last item is Exit.
    ASSERT_TRUE(display_->click(main, 14, 10));
    ASSERT_TRUE(display_->pressKeys({"Up", "Return"}));
    // Exit asks under "Warning", the closing window under "Confirm closing"; the first Yes saves.
    answerYes("^(Warning|Confirm closing)$");
    if (HasFatalFailure())
        return;
    const auto save = waitFor("^Save");
    ASSERT_FALSE(save.empty());
    ASSERT_TRUE(display_->key(save, {"Return"}));
    const auto status = trainer.waitExit(windowTimeout);
    ASSERT_TRUE(status) << "the program did not end after the log was saved";
    EXPECT_EQ(*status, 0) << folder_.read("trainer-errors.txt");
    // The keyer ends cleanly when asked to.
    ::kill(keyer.pid(), SIGTERM);
    const auto keyerStatus = keyer.waitExit(windowTimeout);
    ASSERT_TRUE(keyerStatus) << "the keyer did not end when asked";
    EXPECT_EQ(*keyerStatus, 0) << folder_.read("keyer-errors.txt");

    const std::string logFolder =
        folder_.file(contest.arrl ? "ZPT-Simulator-Logs/ARRL-DX-Logs" : "ZPT-Simulator-Logs/ZPT-Logs");
    std::vector<std::string> logs;
    for (const auto& entry : fs::directory_iterator(logFolder))
        logs.push_back(entry.path().string());
    ASSERT_EQ(logs.size(), 1u) << "one log was saved";
    EXPECT_EQ(fs::path(logs[0]).filename().string().rfind(std::string(operatorCall) + "-", 0), 0u);
    checkLog(contest, readLines(logs[0]), worked);
}

// The log as saved, line by line, against what the keyer sounded for each caller.
void Sessions::checkLog(const ContestCase& contest, const std::vector<std::string>& lines,
                        const std::vector<WorkedQso>& worked)
{
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Session of 1 minute duration started at: ", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].size() > contest.contestName.size() &&
                lines[0].substr(lines[0].size() - contest.contestName.size() - 5) == " for " + contest.contestName)
        << lines[0];
    ASSERT_GT(lines[1].size(), 52u);
    EXPECT_EQ(lines[1][52], ':') << "the header's colon heads the marks: " << lines[1];

    std::size_t stop = 2;
    while (stop < lines.size() && lines[stop].rfind("Session stopped at: ", 0) != 0)
        ++stop;
    ASSERT_LT(stop, lines.size()) << "the log has no closing line";
    const std::size_t logged = stop - 2;
    // The QSO finished as the clock ran out may have come too late to be logged.
    ASSERT_TRUE(logged == worked.size() || logged + 1 == worked.size())
        << logged << " QSOs logged, " << worked.size() << " worked";

    const auto padded = [](const std::string& text, std::size_t width) {
        std::string out = text.substr(0, width);
        out.resize(width + 1, ' ');
        return out;
    };
    for (std::size_t i = 0; i < logged; ++i) {
        const std::string& line = lines[2 + i];
        const WorkedQso& qso = worked[i];
        SCOPED_TRACE("QSO line: " + line);
        ASSERT_GT(line.size(), 95u);
        const auto heard = words(qso.exchange);
        ASSERT_EQ(heard.size(), 2u) << qso.exchange;
        const bool rightCall = qso.typedCall == qso.call.text;
        EXPECT_EQ(line.substr(16, 13), padded(qso.typedCall, 12));
        EXPECT_EQ(line.substr(30, 13), padded(contest.arrl ? "599" : heard[0], 12));
        // A power of "KW" is logged as the number it stands for.
        const std::string copied2 = contest.arrl && heard[1] == "KW" ? "1000" : heard[1];
        EXPECT_EQ(line.substr(44, 6), padded(copied2, 5));
        EXPECT_EQ(line.substr(50, 4), "  : ");
        EXPECT_EQ(line.substr(54, 12), padded(rightCall ? "OK" : qso.call.text + "*", 11));
        EXPECT_EQ(line.substr(66, 12), padded("OK", 11));
        EXPECT_EQ(line.substr(78, 12), padded("OK", 11));
        EXPECT_EQ(line[90], rightCall ? '3' : '2');
        const auto caller = words(line.substr(91));
        ASSERT_EQ(caller.size(), 3u);
        EXPECT_EQ(caller[0], std::to_string(qso.call.pitch)) << "the pitch the keyer sounded";
        EXPECT_EQ(caller[1], std::to_string(qso.call.wpm)) << "the speed the keyer sounded";
        EXPECT_TRUE(caller[2] == std::to_string(qso.call.level) ||
                    caller[2] == std::to_string(keyer::percentFromLevel(qso.call.level)))
            << "the volume the keyer sounded, level " << qso.call.level;
    }

    std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(stop) + 1, lines.end());
    const auto has = [&rest](const std::string& text) {
        for (const auto& line : rest)
            if (line.rfind(text, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Scoring summary:"));
    EXPECT_TRUE(has("Pool information: "));
    EXPECT_TRUE(has("  Pool size: " + std::to_string(contest.poolLines.size())));
}

TEST_F(Sessions, vexilZptMinuteIsLoggedAsTheKeyerSentIt)
{
    workSession(vexilZpt());
}

TEST_F(Sessions, arrlDxCwMinuteIsLoggedAsTheKeyerSentIt)
{
    workSession(arrlDxCw());
}

// Ended from outside in the middle of a session (kill, a closed terminal): the
// log no save has written is kept, and the next start says where it is.
TEST_F(Sessions, aSignalKeepsTheUnsavedLogAndTheNextStartSaysWhere)
{
    const ContestCase contest = vexilZpt();
    ChildProcess keyer(folder_.keyerStart());
    const auto port = keyer.readLine(keyerTimeout);
    ASSERT_TRUE(port && !port->empty()) << "the software keyer gave no port; " << folder_.read("keyer-errors.txt");
    storeSettings(contest, *port);
    const std::string logFolder = folder_.file("ZPT-Simulator-Logs/ZPT-Logs");
    const auto logs = [&logFolder] {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(logFolder))
            out.push_back(entry.path().string());
        return out;
    };

    std::string workedCall;
    {
        ChildProcess trainer(folder_.trainerStart(display_->environment()));
        const std::string main = startSession();
        ASSERT_FALSE(main.empty());
        KeyerReports reports(keyer);
        ASSERT_TRUE(reports.waitForText("QRL?", keyerTimeout));
        // One QSO logged: a call and an exchange typed at once, then Enter.
        ASSERT_TRUE(display_->key(main, {"Return"}));
        const auto call = reports.nextFromCaller(contest.exchangeText, keyerTimeout);
        ASSERT_TRUE(call) << "no caller came";
        workedCall = call->text;
        display_->type(main, workedCall + " DAVE 123");
        ASSERT_TRUE(display_->key(main, {"Return"}));
        ASSERT_TRUE(reports.waitForText(tuText, keyerTimeout)) << "the QSO was not logged";

        ASSERT_EQ(::kill(trainer.pid(), SIGTERM), 0);
        const auto status = trainer.waitExit(windowTimeout);
        ASSERT_TRUE(status) << "the program did not end on SIGTERM";
        EXPECT_EQ(*status, 0) << folder_.read("trainer-errors.txt");
    }
    const auto written = logs();
    ASSERT_EQ(written.size(), 1u);
    const std::string name = fs::path(written[0]).filename().string();
    EXPECT_EQ(name.rfind(std::string(operatorCall) + "-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 12), "-unsaved.log") << name;
    const auto lines = readLines(written[0]);
    ASSERT_GE(lines.size(), 4u);
    ASSERT_GT(lines[2].size(), 30u);
    EXPECT_EQ(words(lines[2].substr(16, 13)), std::vector<std::string>{workedCall}) << lines[2];
    bool stopped = false;
    bool summary = false;
    for (const auto& line : lines) {
        stopped = stopped || line.rfind("Session stopped at: ", 0) == 0;
        summary = summary || line == "Scoring summary:";
    }
    EXPECT_TRUE(stopped && summary) << "the log is closed as Stop closes it";

    // The next start tells where the log is; a hang-up with nothing unsaved writes nothing.
    {
        ChildProcess trainer(folder_.trainerStart(display_->environment()));
        ASSERT_TRUE(answerStartupQuestions());
        const auto told = waitFor("^Unsaved Session Log$");
        ASSERT_FALSE(told.empty()) << "the start did not say where the unsaved log is";
        ASSERT_TRUE(display_->key(told, {"Return"}));
        ASSERT_FALSE(waitFor(mainWindowTitle).empty());
        ASSERT_EQ(::kill(trainer.pid(), SIGHUP), 0);
        const auto status = trainer.waitExit(windowTimeout);
        ASSERT_TRUE(status) << "the program did not end on SIGHUP";
        EXPECT_EQ(*status, 0) << folder_.read("trainer-errors.txt");
    }
    EXPECT_EQ(logs(), written);
    ::kill(keyer.pid(), SIGTERM);
}

} // namespace
} // namespace zpt::e2e
