// The outputs that need no sound card: the paced (silent or file) output and
// the pseudo-terminal service feeding the keyer.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "softkeyer/PacedOutput.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SoftKeyerPort.h"
#include "softkeyer/ToneDecoder.h"
#include "softkeyer/WavWriter.h"

namespace zpt::softkeyer {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

class PacedOutputTest : public ::testing::Test {
protected:
    PacedOutputTest() { keyer.onSounding([this](const SoundingEvent& e) { sounded.push_back(e); }); }

    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer{state, random};
    std::vector<SoundingEvent> sounded;
    const Time origin{};
};

TEST_F(PacedOutputTest, silentOutputKeepsTheKeyersTime)
{
    PacedOutput silent;
    silent.begin(keyer, origin);
    silent.pump(origin);
    // The period that plays now is handed out at its start.
    EXPECT_EQ(keyer.position(), static_cast<std::int64_t>(PacedOutput::defaultPeriod));
    for (auto at : {7ms, 1000ms, 2500ms, 60'000ms}) {
        silent.pump(origin + at);
        const std::int64_t due = at.count() * sampleRate / 1000;
        EXPECT_GT(keyer.position(), due) << at.count();
        EXPECT_LE(keyer.position(), due + static_cast<std::int64_t>(PacedOutput::defaultPeriod)) << at.count();
    }
}

TEST_F(PacedOutputTest, commandsSoundWhenTheyArriveAndLastTheirTime)
{
    PacedOutput silent;
    silent.begin(keyer, origin);
    silent.pump(origin + 2000ms);
    keyer.feed("<M,PARIS,600,20,200,>");
    ASSERT_EQ(sounded.size(), 1u);
    // It starts within one period of its arrival and takes its PARIS time.
    const double startMs = sounded[0].startMs();
    EXPECT_GE(startMs, 2000.0);
    EXPECT_LE(startMs, 2000.0 + 1000.0 * PacedOutput::defaultPeriod / sampleRate + 5);
    EXPECT_DOUBLE_EQ(sounded[0].endMs() - startMs, 43 * 60.0);
    silent.pump(origin + 2000ms + 2000ms);
    EXPECT_FALSE(keyer.idle());
    silent.pump(origin + 2000ms + 2600ms);
    EXPECT_TRUE(keyer.idle());
}

TEST_F(PacedOutputTest, handsEverySampleToItsSinkOnce)
{
    std::vector<float> heard;
    PacedOutput recorder([&heard](const float* s, std::size_t n) { heard.insert(heard.end(), s, s + n); });
    recorder.begin(keyer, origin);
    keyer.feed("<M,E,600,20,255,>");
    recorder.pump(origin + 50ms);
    recorder.pump(origin + 50ms);
    recorder.pump(origin + 200ms);
    EXPECT_EQ(static_cast<std::int64_t>(heard.size()), keyer.position());
    float highest = 0;
    for (float v : heard)
        highest = std::max(highest, std::abs(v));
    EXPECT_NEAR(highest, SoftKeyer::fullScale, 1e-3);
}

TEST(SoundOutputs, withoutASoundDeviceTheKeyerSaysSoOnceAndKeepsTime)
{
    std::vector<std::string> told;
    SoundOutputs outputs([&told](const std::string& text) { told.push_back(text); },
                         [] { return std::unique_ptr<AudioOutput>(); });
    const auto first = outputs();
    const auto second = outputs();
    EXPECT_NE(dynamic_cast<PacedOutput*>(first.get()), nullptr);
    EXPECT_NE(dynamic_cast<PacedOutput*>(second.get()), nullptr);
    EXPECT_EQ(told, std::vector<std::string>{"No sound device found - the software keyer is silent"});
}

TEST(SoundOutputs, aSoundDeviceIsUsedWithoutANotice)
{
    std::vector<std::string> told;
    PacedOutput* card = nullptr;
    SoundOutputs outputs([&told](const std::string& text) { told.push_back(text); }, [&card] {
        auto made = std::make_unique<PacedOutput>();
        card = made.get();
        return std::unique_ptr<AudioOutput>(std::move(made));
    });
    EXPECT_EQ(outputs().get(), card);
    EXPECT_TRUE(told.empty());
}

TEST(WavWriter, aFileThatCannotBeMadeIsAnError)
{
    test::TempFolder folder;
    EXPECT_THROW(WavWriter(folder.file("no/such/folder.wav"), sampleRate), std::runtime_error);
}

// The pseudo-terminal service, driven as the trainer drives it: the slave is
// opened by its path, set up as a 9600 8N1 line and written to.
class SoftKeyerPortTest : public ::testing::Test {
protected:
    SoftKeyerPortTest()
    {
        keyer.onSounding([this](const SoundingEvent& e) {
            std::lock_guard lock(mutex);
            sounded.push_back(e);
            arrived.notify_all();
        });
    }

    // Waits for the serving thread to pass on what was written; the generous
    // limit only keeps a broken build from hanging.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 10s, [&] { return sounded.size() >= count; });
    }

    static int openLine(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return fd;
        termios line{};
        ::tcgetattr(fd, &line);
        ::cfmakeraw(&line);
        ::cfsetispeed(&line, B9600);
        ::cfsetospeed(&line, B9600);
        ::tcsetattr(fd, TCSANOW, &line);
        return fd;
    }

    static void writeAll(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            ASSERT_GT(n, 0);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer{state, random};
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<SoundingEvent> sounded;
    // No output: the test moves the keyer's time itself.
    SoftKeyerPort port{keyer, [] { return std::unique_ptr<AudioOutput>(); }};
};

TEST_F(SoftKeyerPortTest, offersItselfAsSoftKeyer) { EXPECT_EQ(port.name(), "SoftKeyer"); }

TEST_F(SoftKeyerPortTest, bytesWrittenToTheSlaveAreSounded)
{
    const std::string path = port.open();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    const int fd = openLine(path);
    ASSERT_GE(fd, 0);
    // The opening carriage return, then a session chopped mid-frame.
    writeAll(fd, "\r<M,CQ TEST,6");
    writeAll(fd, "00,25,200,><D,K1ABC,BOB,123,650,30,150,><C");
    writeAll(fd, ",>");
    ASSERT_TRUE(waitFor(2));
    ::close(fd);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(sounded[0].text, "CQ TEST");
        EXPECT_EQ(sounded[1].text, "K1ABC");
    }
    // What arrived is in the keyer's sound.
    std::vector<float> samples(static_cast<std::size_t>(keyer.busyUntil()));
    keyer.render(samples.data(), samples.size());
    const auto a = measure::measuredEnvelope(samples, 600, sampleRate);
    EXPECT_FALSE(measure::elements(a, 0.5).empty());
    port.close();
}

TEST_F(SoftKeyerPortTest, servesAgainAfterTheTrainerClosesAndReopensTheLine)
{
    const std::string path = port.open();
    EXPECT_EQ(port.open(), path);   // already serving: the same line
    int fd = openLine(path);
    ASSERT_GE(fd, 0);
    writeAll(fd, "<M,E,600,20,100,>");
    ASSERT_TRUE(waitFor(1));
    ::close(fd);
    fd = openLine(path);
    ASSERT_GE(fd, 0);
    writeAll(fd, "<M,T,600,20,100,>");
    ASSERT_TRUE(waitFor(2));
    ::close(fd);
    port.close();
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the line goes away when the keyer stops";
}

TEST_F(SoftKeyerPortTest, closeWithoutOpenAndTwiceIsHarmless)
{
    port.close();
    port.open();
    port.close();
    port.close();
}

} // namespace
} // namespace zpt::softkeyer
