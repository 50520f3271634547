/*
 * Drives a TSIOThread against a pseudo-terminal, with the test playing the keyer at the master
 * end. Received collects each hand-over under a mutex and wakes any waiters. UiPost decides where
 * the hand-over runs: in place, or queued to be run later by the test. The calls follow the order
 * the program uses: construct (paused, closed), optionally reconfigure, openAndStart, send, then
 * pause/resume or pauseAndClose. Further tests cover open-failure messages, the loop ending when
 * the far end goes away, and the reader blocking until the UI side has run each hand-over.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "fakes/FakeSeams.h"
#include "keyer/PtyPair.h"
#include "keyer/SIOThrd.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;

// Collects what the reader hands over, one entry per poll cycle.
struct Received {
    // The mutex guards chunks. arrived is signalled after each append so that waitFor can re-check
    // the byte total.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> chunks;

    ReceiveCallback callback()
    {
        // Each call stores one copy of count bytes as its own chunk. The notify comes after the
        // lock is released, so a woken waiter does not block at once.
        return [this](const char* data, int count) {
            {
                std::lock_guard lock(mutex);
                chunks.emplace_back(data, static_cast<std::size_t>(count));
            }
            arrived.notify_all();
        };
    }
    std::string all()
    {
        std::lock_guard lock(mutex);
        std::string joined;
        for (const auto& c : chunks)
            joined += c;
        return joined;
    }
    // Waits until at least count bytes came; the guard only keeps a broken
    // build from hanging.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The predicate sums every chunk. After 10 s it returns false if fewer than count bytes
        // have come.
        return arrived.wait_for(lock, 10s, [&] {
            std::size_t total = 0;
            for (const auto& c : chunks)
                total += c.size();
            return total >= count;
        });
    }
};

// The UI thread, played in place: the hand-over runs at once on the reader.
UiPost runInPlace()
{
    // The task runs on the calling thread, the reader, before post returns.
    return [](std::function<void()> task) { task(); };
}

struct ReaderFixture : ::testing::Test {
    PtyPair pty;
    test::FakePrompts prompts;
    Received received;
    std::unique_ptr<TSIOThread> makeThread(const std::string& port, UiPost post = runInPlace())
    {
        return std::make_unique<TSIOThread>(port, received.callback(), std::move(post), prompts, 2ms);
    }
};

TEST_F(ReaderFixture, aNewThreadIsPausedWithItsPortClosedAndRefusesToSend)
{
    // A fresh thread has not opened its port, so send returns false. The line starts at 57600
    // baud.
    auto thread = makeThread(pty.path());
    EXPECT_TRUE(thread->paused());
    EXPECT_FALSE(thread->portIsOpen());
    EXPECT_FALSE(thread->send("<C,>"));
    EXPECT_EQ(thread->port().baudRate(), 57600u);
}

TEST_F(ReaderFixture, openAndStartWakesTheKeyerWithACarriageReturnThenCommandsGoOutWhole)
{
    auto thread = makeThread(pty.path());
    // On a closed port, reconfigure only stores the settings; openAndStart uses them.
    thread->reconfigure(pty.path(), 9600, 8, StopBits::One, Parity::None);
    EXPECT_TRUE(thread->openAndStart());
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_FALSE(thread->paused());
    EXPECT_TRUE(thread->send("<D,DL1ABC,KARL,123,650,28,140,>"));
    EXPECT_TRUE(thread->send("<C,>"));
    // The leading carriage return is written by the open itself. The two commands follow in call
    // order, with nothing between them.
    const std::string expected = "\r<D,DL1ABC,KARL,123,650,28,140,><C,>";
    EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST_F(ReaderFixture, whatTheKeyerSendsIsHandedOverToTheUiThread)
{
    auto thread = makeThread(pty.path());
    thread->openAndStart();
    pty.write("keyer ready\r\n");
    // 13 is the length of "keyer ready\r\n".
    ASSERT_TRUE(received.waitFor(13));
    EXPECT_EQ(received.all(), "keyer ready\r\n");
}

TEST_F(ReaderFixture, moreThanABufferOfWaitingBytesArrivesInSeveralCyclesAndInOrder)
{
    auto thread = makeThread(pty.path());
    thread->openAndStart();
    // Pausing first lets the 10000 bytes pile up in the pty. After resume, each cycle takes at
    // most receiveBufferSize bytes, so they arrive as at least three chunks.
    thread->pause();
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes.push_back(static_cast<char>('A' + i % 26));
    // pty.write waits while the line is full, so it needs its own thread while the reader drains.
    std::thread writer([&] { pty.write(bytes); });
    thread->resume();
    ASSERT_TRUE(received.waitFor(bytes.size()));
    writer.join();
    EXPECT_EQ(received.all(), bytes);
    std::lock_guard lock(received.mutex);
    EXPECT_GE(received.chunks.size(), 3u);
    for (const auto& chunk : received.chunks)
        EXPECT_LE(chunk.size(), TSIOThread::receiveBufferSize);
}

// Each round opens, waits for bytes, then closes the port while the writer keeps pushing. The
// bytes received must still be runs of the alphabet in order.
TEST_F(ReaderFixture, pauseAndCloseWhileBytesFlowLeavesAClosedPortAndAnUnbrokenStream)
{
    auto thread = makeThread(pty.path());
    std::atomic<bool> stop{false};
    std::string sent;
    for (int i = 0; i < 200000; ++i)
        sent.push_back(static_cast<char>('a' + i % 26));
    std::thread writer([&] {
        std::size_t done = 0;
        while (!stop && done < sent.size()) {
            // The master is non-blocking; when the line is full, the write fails and the writer
            // yields.
            const ssize_t n = ::write(pty.master(), sent.data() + done, std::min<std::size_t>(512, sent.size() - done));
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                std::this_thread::yield();
        }
    });
    for (int round = 0; round < 5; ++round) {
        thread->openAndStart();
        // The wait is on the total across all rounds: 100 bytes for round 0, up to 500 for round
        // 4.
        ASSERT_TRUE(received.waitFor(static_cast<std::size_t>(round + 1) * 100));
        thread->pauseAndClose();
        EXPECT_FALSE(thread->portIsOpen());
        EXPECT_TRUE(thread->paused());
        EXPECT_FALSE(thread->send("<C,>"));
    }
    stop = true;
    writer.join();
    // Every chunk is a piece of the stream, its letters one after the other.
    std::lock_guard lock(received.mutex);
    // Within a chunk, each letter follows the one before it, mod 26. For example, after 'z' (25),
    // (25 + 1) % 26 = 0 is 'a'.
    for (const auto& chunk : received.chunks)
        for (std::size_t i = 1; i < chunk.size(); ++i)
            ASSERT_EQ((chunk[i] - 'a'), (chunk[i - 1] - 'a' + 1) % 26);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(ReaderFixture, reconfigureWhileOpenReopensWithTheNewSettings)
{
    auto thread = makeThread(pty.path());
    thread->openAndStart();
    // While the port is open, reconfigure reopens it. The slave's termios then shows B19200, and
    // CSTOPB set for two stop bits.
    thread->reconfigure(pty.path(), 19200, 8, StopBits::Two, Parity::None);
    EXPECT_TRUE(thread->portIsOpen());
    const termios t = pty.settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // One carriage return comes from openAndStart and one from the reopen.
    EXPECT_EQ(pty.read(2), "\r\r") << "each open wakes the keyer";
    EXPECT_TRUE(thread->send("<A,>"));
    EXPECT_EQ(pty.read(4), "<A,>");
}

TEST_F(ReaderFixture, reconfigureOfAClosedPortLeavesItClosed)
{
    auto thread = makeThread(pty.path());
    thread->reconfigure(pty.path(), 9600, 8, StopBits::One, Parity::None);
    EXPECT_FALSE(thread->portIsOpen());
    EXPECT_TRUE(thread->paused());
}

TEST_F(ReaderFixture, aPortThatDoesNotOpenIsReportedAndTheThreadStaysPaused)
{
    struct Case {
        std::string port;
        std::string message;
    };
    // A name without a slash gets "/dev/" in front. "Port already in use?" appears for a missing
    // device or an empty name, but not when /dev/null refuses the terminal ioctl.
    const Case cases[] = {
        {"ttyNoSuchPort7",
         "Error opening comm port. Port already in use?\n/dev/ttyNoSuchPort7: No such file or directory"},
        {"", "Error opening comm port. Port already in use?\nNo port was selected."},
        {"null", "Error opening comm port.\n/dev/null: Inappropriate ioctl for device"},
    };
    for (const Case& c : cases) {
        prompts.asked.clear();
        auto thread = makeThread(c.port);
        // Each failure gives exactly one prompt, and the thread stays paused and closed.
        EXPECT_TRUE(thread->openAndStart());
        ASSERT_EQ(prompts.asked.size(), 1u) << c.port;
        EXPECT_EQ(prompts.asked[0].text, c.message);
        EXPECT_TRUE(thread->paused());
        EXPECT_FALSE(thread->portIsOpen());
        EXPECT_FALSE(thread->send("<C,>"));
    }
}

TEST_F(ReaderFixture, aPortHeldByAnotherOpenerIsReportedInUse)
{
    auto first = makeThread(pty.path());
    first->openAndStart();
    auto second = makeThread(pty.path());
    second->openAndStart();
    ASSERT_EQ(prompts.asked.size(), 1u);
    // A full path is used as given, with no "/dev/" prefix.
    EXPECT_EQ(prompts.asked[0].text,
              "Error opening comm port. Port already in use?\n" + pty.path() + ": Device or resource busy");
    EXPECT_TRUE(second->paused());
}

TEST(OpenFailureMessage, permissionErrorsSayHowToGetAccessOnLinux)
{
    // Only EACCES adds the dialout hint. The ApplySettings code drops the "already in use"
    // question.
    const std::string text = openFailureMessage(ECommError(CommErrorCode::Open, EACCES), "ttyUSB0");
    EXPECT_EQ(text, "Error opening comm port. Port already in use?\n/dev/ttyUSB0: Permission denied\n"
                    "On Linux, serial ports are open to the members of the dialout group: run "
                    "\"sudo usermod -aG dialout $USER\", then log out and in again.");
    EXPECT_EQ(openFailureMessage(ECommError(CommErrorCode::ApplySettings, EINVAL), "ttyACM10"),
              "Error opening comm port.\n/dev/ttyACM10: Invalid argument");
}

TEST_F(ReaderFixture, aFarEndThatGoesAwayEndsTheLoopAndTheNextWriteSaysSo)
{
    auto thread = makeThread(pty.path());
    thread->openAndStart();
    // With the master closed, the reader's loop stops by itself and records the error for
    // loopFailure.
    pty.closeMaster();
    ASSERT_TRUE(thread->waitForLoopEnd(10s));
    const auto failure = thread->loopFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(deviceGone(failure->systemError()));
    // pollCycles taken here must not grow later, which shows the loop has ended.
    const std::uint64_t cycles = thread->pollCycles();
    EXPECT_FALSE(thread->paused()) << "sending stays possible";
    // The loop ending does not pause the thread. So send tries the write and throws ECommError
    // with code Write and an error that deviceGone accepts.
    try {
        thread->send("<C,>");
        ADD_FAILURE() << "the write to a vanished device succeeded";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.code(), CommErrorCode::Write);
        EXPECT_TRUE(deviceGone(e.systemError()));
    }
    EXPECT_EQ(thread->pollCycles(), cycles) << "an ended loop polls no more";
    EXPECT_TRUE(prompts.asked.empty());
}

// The hand-over is queued rather than run, so the reader waits for a UI thread that never comes.
// pauseAndClose and reset must still return, and tasks run later must not reach the callback.
TEST_F(ReaderFixture, destroyingTheThreadWhileAHandOverWaitsForTheUiThreadDoesNotHang)
{
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> uiQueue;
    auto thread = makeThread(pty.path(), [&](std::function<void()> task) {
        {
            std::lock_guard lock(mutex);
            uiQueue.push_back(std::move(task));
        }
        posted.notify_all();
    });
    thread->openAndStart();
    pty.write("late bytes");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, 10s, [&] { return !uiQueue.empty(); }));
    }
    thread->pauseAndClose();
    thread.reset();
    // The UI thread gets to its queue only after the program ended the reader:
    // the callback no longer runs.
    for (auto& task : uiQueue)
        task();
    EXPECT_TRUE(received.chunks.empty());
}

// The reader waits for each queued hand-over to run before reading on. So "two" stays unread at
// the slave until the first task runs.
TEST_F(ReaderFixture, theHandOverWaitsUntilTheUiThreadRanIt)
{
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> uiQueue;
    auto thread = makeThread(pty.path(), [&](std::function<void()> task) {
        {
            std::lock_guard lock(mutex);
            uiQueue.push_back(std::move(task));
        }
        posted.notify_all();
    });
    thread->openAndStart();
    pty.write("one");
    std::function<void()> task;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, 10s, [&] { return !uiQueue.empty(); }));
        task = uiQueue.front();
        uiQueue.pop_front();
    }
    pty.write("two");
    // waitForInput polls the slave for readable data, so true here means "two" has reached the
    // port but not yet been read.
    ASSERT_TRUE(pty.waitForInput());
    const std::uint64_t cycles = thread->pollCycles();
    // The reader sits in its hand-over; pausing is still possible at once.
    thread->pause();
    EXPECT_EQ(thread->pollCycles(), cycles);
    thread->resume();
    task();
    ASSERT_TRUE(received.waitFor(3));
    EXPECT_EQ(received.all(), "one");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, 10s, [&] { return !uiQueue.empty(); }));
        task = uiQueue.front();
        uiQueue.pop_front();
    }
    // The second queued task carries "two", appended after "one".
    task();
    EXPECT_EQ(received.all(), "onetwo");
}

} // namespace
} // namespace zpt
