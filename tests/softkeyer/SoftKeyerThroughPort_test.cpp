// The software keyer reached the way the trainer reaches any keyer: chosen in
// the port list, opened by the port connection and its reader thread, every
// command written through them.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/KeyerCommand.h"
#include "keyer/PortConnection.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SoftKeyerPort.h"
#include "softkeyer/ToneDecoder.h"

namespace zpt::softkeyer {
namespace {

using namespace std::chrono_literals;

// Fixture that puts a real PortConnection in front of a SoftKeyerPort over the fixture's keyer.
// Every transmission the keyer places is pushed into sounded under the mutex, and the arrived
// condition wakes a test that is waiting on another thread.
class SoftKeyerThroughPort : public ::testing::Test {
protected:
    SoftKeyerThroughPort()
    {
        ::mkdir(folder.file("dev").c_str(), 0755);
        ::mkdir(folder.file("tty").c_str(), 0755);
        keyer.onSounding([this](const SoundingEvent& e) {
            std::lock_guard lock(mutex);
            sounded.push_back(e);
            arrived.notify_all();
        });
        // Tasks handed to the runner are run at once on the calling thread.
        connection = std::make_unique<PortConnection>(PortConnectionSetup{
            prompts, folder.file("CommRestart.rst"),
            PortSources{folder.file("dev"), folder.file("tty"), folder.file(extraPortsFileName)}, {&port},
            [](std::function<void()> task) { task(); }, 2ms});
    }

    // The serving thread passes on what arrives; the limit only keeps a broken
    // build from hanging.
    std::vector<std::string> waitForTexts(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // After the 10 s limit this returns whatever texts have arrived, so too few makes the
        // comparison fail instead of hanging.
        arrived.wait_for(lock, 10s, [&] { return sounded.size() >= count; });
        std::vector<std::string> texts;
        for (const auto& e : sounded)
            texts.push_back(e.text);
        return texts;
    }

    // This choice selects the software keyer by name; the other fields are the line settings
    // passed with it.
    static PortChoice keyerLine() { return {"SoftKeyer", "9600", "8", "1", "None"}; }

    test::TempFolder folder;
    test::FakePrompts prompts;
    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer{state, random};
    // No sound output: the test moves the keyer's time itself.
    SoftKeyerPort port{keyer, [] { return std::unique_ptr<AudioOutput>(); }};
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<SoundingEvent> sounded;
    std::unique_ptr<PortConnection> connection;
};

TEST_F(SoftKeyerThroughPort, aNewUserFindsItChosenInThePortList)
{
    // Even with a serial device present, a user with nothing stored gets SoftKeyer chosen.
    folder.write("dev/ttyUSB0", "");
    const PortLists lists = connection->activate({});
    ASSERT_TRUE(lists.port);
    EXPECT_EQ(lists.ports[*lists.port], "SoftKeyer");
}

TEST_F(SoftKeyerThroughPort, aStoredPortIsNotOverruled)
{
    // The stored port has no device in the folders, so no port is chosen at all.
    folder.write("CommRestart.rst", "PORTNAME=ttyUSB7\r\n");
    EXPECT_FALSE(connection->activate({}).port) << "the stored port is gone, and the user must choose";
}

TEST_F(SoftKeyerThroughPort, aSessionSentThroughThePortIsSounded)
{
    connection->connect(keyerLine());
    // Connecting has to start the reader thread and open the port before any command is sent.
    ASSERT_NE(connection->thread(), nullptr);
    ASSERT_TRUE(connection->thread()->portIsOpen());
    connection->sendToKeyer(keyer::messageCommand("CQ TEST K1ZZ", "600", "25", 200));
    connection->sendToKeyer(keyer::callerCommand("K1ABC", "BOB", "123", 650, "30", "150"));
    connection->sendToKeyer(keyer::callCommand());
    connection->sendToKeyer(keyer::messageCommand("K1ABD 5NN 001", "600", "25", 200));
    connection->sendToKeyer(keyer::workedCallCommand("K1ABD"));
    // The call command makes the caller send its call. The worked call K1ABD does not match K1ABC,
    // so the caller answers with its call first, after the user's second message. That gives four
    // texts in the order they were placed.
    EXPECT_EQ(waitForTexts(4), (std::vector<std::string>{"CQ TEST K1ZZ", "K1ABC", "K1ABD 5NN 001", "K1ABC BOB 123"}));
    // The whole session runs without asking the user anything.
    EXPECT_TRUE(prompts.asked.empty());

    // With no audio output nothing has played yet, so rendering busyUntil samples in one block
    // plays everything placed, and some 600 Hz tone must be found in it.
    std::vector<float> samples(static_cast<std::size_t>(keyer.busyUntil()));
    keyer.render(samples.data(), samples.size());
    const auto heard = measure::elements(measure::measuredEnvelope(samples, 600, sampleRate), 0.5);
    EXPECT_FALSE(heard.empty());

    connection->disconnect(keyerLine());
    // Disconnecting ends and drops the reader thread.
    EXPECT_EQ(connection->thread(), nullptr);
}

TEST_F(SoftKeyerThroughPort, leavingItForAnotherPortStopsIt)
{
    connection->connect(keyerLine());
    connection->sendToKeyer(keyer::messageCommand("E", "600", "25", 200));
    // The first line must deliver its message before it is left.
    ASSERT_EQ(waitForTexts(1).size(), 1u);
    connection->disconnect(keyerLine());
    // Connecting again serves a fresh line that works as well.
    connection->connect(keyerLine());
    connection->sendToKeyer(keyer::messageCommand("T", "600", "25", 200));
    EXPECT_EQ(waitForTexts(2), (std::vector<std::string>{"E", "T"}));
}

} // namespace
} // namespace zpt::softkeyer
