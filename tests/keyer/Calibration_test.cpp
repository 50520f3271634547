/*
 * Drives Calibration against a fake keyer, sequencer and prompts, and checks the exact keyer
 * commands it sends. The maximum and minimum calibrations are started, ticked and stopped, and
 * each tick sends a level command and then, after a sequencer wait, a VVV message at that level.
 * The tests cover the ramps, taking back a level that was never sounded, mutual silencing when
 * both calibrations run, reentrant message boxes, the format of the test message, and reading and
 * writing the settings file with clamping. Slider percentages reach the keyer on its 0 to 254
 * scale: 0% is 0, 5% is 12, 50% is 127 and 100% is 254.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "keyer/Calibration.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;

// These build the commands for setting the maximum level, setting the minimum level and sounding
// VVV, all in keyer units rather than percent.
std::string maxLevel(int level) { return "<V," + std::to_string(level) + ",>"; }
std::string minLevel(int level) { return "<U," + std::to_string(level) + ",>"; }
std::string vvv(int level) { return "<M,VVV,500,20," + std::to_string(level) + ",>"; }

struct CalibrationFixture : ::testing::Test {
    test::FakeWorld world;
    Calibration calibration{world.keyer, world.sequencer, world.prompts};

    // Returns only the commands sent by these ticks, so commands from earlier steps do not affect
    // the comparison.
    std::vector<std::string> tickMaximum(int times)
    {
        const std::size_t before = world.keyer.sent.size();
        for (int i = 0; i < times; ++i)
            calibration.maximumTick();
        return sentSince(before);
    }
    std::vector<std::string> tickMinimum(int times)
    {
        const std::size_t before = world.keyer.sent.size();
        for (int i = 0; i < times; ++i)
            calibration.minimumTick();
        return sentSince(before);
    }
    // The start index is counted in world.keyer.sent, but the slice is taken from
    // world.keyer.commands(), so this relies on the two lists holding one entry per command in the
    // same order.
    std::vector<std::string> sentSince(std::size_t first) const
    {
        const auto all = world.keyer.commands();
        return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
    }
};

TEST_F(CalibrationFixture, maximumRisesFromZeroInFivePercentStepsAndFallsSilentAtTheTop)
{
    ASSERT_TRUE(calibration.startMaximum());
    EXPECT_EQ(calibration.state().maxVolume, 0);

    std::vector<std::string> expected;
    // There are twenty levels, for 0% to 95% in 5% steps, and each is followed by its VVV. The
    // remaining five of the 25 ticks send nothing.
    for (int level : {0, 12, 25, 38, 51, 63, 76, 89, 102, 114, 127, 140, 153, 165, 178, 191, 204, 216, 229, 242}) {
        expected.push_back(maxLevel(level));
        expected.push_back(vvv(level));
    }
    EXPECT_EQ(tickMaximum(25), expected);
    EXPECT_EQ(calibration.state().maxVolume, 95);   // the level sent last
    EXPECT_TRUE(world.prompts.asked.empty());
}

// The next step waits until the calibration message has sounded (VVV at 20 wpm
// is 33 dits of 60 ms) and a little more, so the keyer never falls behind.
TEST_F(CalibrationFixture, eachStepSoundsItsLevelHalfASecondAfterSettingItAndWaitsUntilItWasHeard)
{
    ASSERT_TRUE(calibration.startMaximum());
    tickMaximum(1);
    ASSERT_EQ(world.keyer.sent.size(), 2u);
    // The first wait spaces the level command from its message. The second covers the message's
    // 1980 ms plus a 250 ms margin.
    EXPECT_EQ(world.sequencer.waits, (std::vector<std::chrono::milliseconds>{500ms, 1980ms + 250ms}));
    // Send times are kept in days, so half a second is 0.5/86400 of a day.
    const double halfSecond = 0.5 / 86400.0;
    EXPECT_NEAR(world.keyer.sent[1].at - world.keyer.sent[0].at, halfSecond, 1e-9);
}

// The minimum used to go on sending its top level every second until Stop; it
// now falls silent at the top, as the maximum does.
TEST_F(CalibrationFixture, minimumRisesFromOnePercentAndFallsSilentAtTheTop)
{
    ASSERT_TRUE(calibration.startMinimum());
    EXPECT_EQ(calibration.state().minVolume, 1);

    std::vector<std::string> expected;
    // The minimum starts at 1%, sent as 2, and steps by 5% up to 96% (244). The next step, 101%,
    // is never sent.
    for (int level : {2, 15, 28, 40, 53, 66, 79, 91, 104, 117, 130, 142, 155, 168, 181, 193, 206, 219, 232, 244}) {
        expected.push_back(minLevel(level));
        expected.push_back(vvv(level));
    }
    EXPECT_EQ(tickMinimum(25), expected);
    EXPECT_EQ(calibration.state().minVolume, 96);
}

TEST_F(CalibrationFixture, stopAllEndsWhicheverCalibrationRuns)
{
    ASSERT_TRUE(calibration.startMinimum());
    tickMinimum(2);
    calibration.stopAll();
    EXPECT_FALSE(calibration.state().minRunning);
    EXPECT_TRUE(calibration.state().minStopped);
    // After stopAll, ticks of the stopped calibration send nothing.
    EXPECT_TRUE(tickMinimum(3).empty());

    ASSERT_TRUE(calibration.startMaximum());
    calibration.stopAll();
    EXPECT_FALSE(calibration.state().maxRunning);
    EXPECT_TRUE(tickMaximum(3).empty());
    EXPECT_TRUE(calibration.state().maxStartEnabled && calibration.state().minStartEnabled);
}

// The user stops on what they heard: a level sent but not yet sounded is taken
// back, and the keyer keeps the level of the message heard last.
TEST_F(CalibrationFixture, stopBeforeALevelWasSoundedPutsBackTheLevelHeardLast)
{
    ASSERT_TRUE(calibration.startMaximum());
    tickMaximum(2);
    world.sequencer.holding = true;
    // With the sequencer holding, this tick sends only the 10% level (25); its VVV waits behind
    // the held step.
    calibration.maximumTick();
    EXPECT_EQ(calibration.state().maxVolume, 10);
    calibration.stopMaximum();
    // Finishing the held sequence sends no VVV for 25. Instead, level 12 (5%), the last one heard,
    // goes out again, and the slider returns to 5.
    world.sequencer.finish();
    EXPECT_EQ(world.keyer.commands(), (std::vector<std::string>{maxLevel(0), vvv(0), maxLevel(12), vvv(12),
                                                               maxLevel(25), maxLevel(12)}));
    EXPECT_EQ(calibration.state().maxVolume, 5);

    // Nothing heard yet: the level stays, and no message follows it.
    ASSERT_TRUE(calibration.startMinimum());
    calibration.minimumTick();
    calibration.stopMinimum();
    world.sequencer.finish();
    EXPECT_EQ(world.keyer.commands().back(), minLevel(2));
    EXPECT_EQ(calibration.state().minVolume, 1);
}

// With the sequencer holding, the second tick is dropped rather than queued. Only the first pair
// ever goes out, and the slider stays at 0.
TEST_F(CalibrationFixture, aTickWhileASequenceStillRunsIsLeftOut)
{
    ASSERT_TRUE(calibration.startMaximum());
    world.sequencer.holding = true;
    calibration.maximumTick();
    calibration.maximumTick();
    world.sequencer.finish();
    EXPECT_EQ(world.keyer.commands(), (std::vector<std::string>{maxLevel(0), vvv(0)}));
    EXPECT_EQ(calibration.state().maxVolume, 0);
}

TEST_F(CalibrationFixture, aSliderDraggedDuringTheCalibrationIsTakenAtTheNextTick)
{
    ASSERT_TRUE(calibration.startMaximum());
    calibration.setMaxVolume(99);
    // The two ticks send only the pair for 99% (252), and the slider keeps the dragged value.
    EXPECT_EQ(tickMaximum(2), (std::vector<std::string>{maxLevel(252), vvv(252)}));
    EXPECT_EQ(calibration.state().maxVolume, 99);
}

TEST_F(CalibrationFixture, ticksWithoutAStartedCalibrationSendNothing)
{
    EXPECT_TRUE(tickMaximum(3).empty());
    EXPECT_TRUE(tickMinimum(3).empty());
    // Both sliders keep their starting value of 100 when no calibration has run.
    EXPECT_EQ(calibration.state().maxVolume, 100);
    EXPECT_EQ(calibration.state().minVolume, 100);
}

TEST_F(CalibrationFixture, bothCalibrationsRunningSilenceEachOtherUntilOneStops)
{
    ASSERT_TRUE(calibration.startMaximum());
    tickMaximum(2);
    // Starting the minimum while the maximum runs silences both. The maximum stays at 5% from its
    // two ticks, and the minimum stays at its starting 1%.
    ASSERT_TRUE(calibration.startMinimum());
    EXPECT_TRUE(tickMaximum(3).empty());
    EXPECT_TRUE(tickMinimum(3).empty());
    EXPECT_EQ(calibration.state().maxVolume, 5);
    EXPECT_EQ(calibration.state().minVolume, 1);

    calibration.stopMaximum();
    EXPECT_TRUE(tickMaximum(1).empty());
    // Once the maximum stops, the minimum's ticks resume at its first step, 1% (sent as 2).
    EXPECT_EQ(tickMinimum(1), (std::vector<std::string>{minLevel(2), vvv(2)}));
}

TEST_F(CalibrationFixture, stoppingTheMinimumLetsARunningMaximumGoOn)
{
    ASSERT_TRUE(calibration.startMaximum());
    ASSERT_TRUE(calibration.startMinimum());
    calibration.stopMinimum();
    EXPECT_EQ(tickMaximum(1), (std::vector<std::string>{maxLevel(0), vvv(0)}));
}

TEST_F(CalibrationFixture, stopFreezesTheSliderAndHandsTheButtonsBack)
{
    ASSERT_TRUE(calibration.startMaximum());
    {
        const KeyerTestState& s = calibration.state();
        EXPECT_TRUE(s.maxRunning && s.maxSliderEnabled && s.maxStopEnabled);
        EXPECT_FALSE(s.maxStartEnabled || s.maxStopped);
    }
    tickMaximum(3);
    calibration.stopMaximum();
    const KeyerTestState& s = calibration.state();
    EXPECT_FALSE(s.maxRunning || s.maxSliderEnabled || s.maxStopEnabled || s.minStopEnabled);
    EXPECT_TRUE(s.maxStopped && s.maxStartEnabled && s.minStartEnabled);
    // Three ticks sent 0%, 5% and 10%, and stopping keeps the last of them.
    EXPECT_EQ(s.maxVolume, 10);
    EXPECT_TRUE(tickMaximum(3).empty());

    ASSERT_TRUE(calibration.startMinimum());
    tickMinimum(1);
    calibration.stopMinimum();
    const KeyerTestState& t = calibration.state();
    EXPECT_FALSE(t.minRunning || t.minSliderEnabled || t.minStopEnabled || t.maxStopEnabled);
    EXPECT_TRUE(t.minStopped && t.minStartEnabled && t.maxStartEnabled);
    // The one tick of the minimum sent 1%, so stopping keeps 1.
    EXPECT_EQ(t.minVolume, 1);
    EXPECT_TRUE(tickMinimum(3).empty());
}

TEST_F(CalibrationFixture, aRestartBeginsAgainFromTheBottom)
{
    ASSERT_TRUE(calibration.startMaximum());
    tickMaximum(4);
    calibration.stopMaximum();
    ASSERT_TRUE(calibration.startMaximum());
    EXPECT_FALSE(calibration.state().maxStopped);
    // A restart begins at 0% again, not at the 15% where the stopped run ended.
    EXPECT_EQ(tickMaximum(1), (std::vector<std::string>{maxLevel(0), vvv(0)}));
}

TEST_F(CalibrationFixture, startWithoutAPortTellsTheUserAndStartsNothing)
{
    world.keyer.connected = false;
    EXPECT_FALSE(calibration.startMaximum());
    EXPECT_FALSE(calibration.startMinimum());
    // Each refused start shows one message, and neither changes the sliders or the running flags.
    ASSERT_EQ(world.prompts.asked.size(), 2u);
    for (const auto& p : world.prompts.asked)
        EXPECT_EQ(p.text, "Port is not connected -- use the Port menu");
    EXPECT_FALSE(calibration.state().maxRunning || calibration.state().minRunning);
    EXPECT_EQ(calibration.state().maxVolume, 100);
    EXPECT_TRUE(tickMaximum(2).empty());
}

TEST_F(CalibrationFixture, aRefusedWriteIsReportedForEachOfTheTwoCommandsOfATick)
{
    ASSERT_TRUE(calibration.startMaximum());
    world.keyer.writeSucceeds = false;
    tickMaximum(1);
    ASSERT_EQ(world.prompts.asked.size(), 2u);
    // Each failed write is reported with the command appended straight after "of", with no space
    // between.
    EXPECT_EQ(world.prompts.asked[0].text, "DEBUG:Unsuccessful write of<V,0,>");
    EXPECT_EQ(world.prompts.asked[1].text, "DEBUG:Unsuccessful write of<M,VVV,500,20,0,>");
    EXPECT_EQ(calibration.state().maxVolume, 0);
}

TEST_F(CalibrationFixture, aPortLostDuringTheCalibrationIsReportedAndTheStepsGoOn)
{
    ASSERT_TRUE(calibration.startMinimum());
    world.keyer.connected = false;
    tickMinimum(1);
    // Only the first of the two messages is checked. The calibration stays running and the slider
    // stays at 1% after the failed tick.
    ASSERT_EQ(world.prompts.asked.size(), 2u);
    EXPECT_EQ(world.prompts.asked[0].text, "Port is not connected -- use the Port menu");
    EXPECT_TRUE(calibration.state().minRunning);
    EXPECT_EQ(calibration.state().minVolume, 1);
}

// Message boxes that run the window's other events while they are open.
class EventfulPrompts final : public Prompts {
public:
    // Runs from inside message(), the way other window events can run while a modal box is open.
    std::function<void()> whileOpen;
    // Counts calls of message() only. The other three overrides show nothing, and question always
    // answers no.
    int shown = 0;
    void message(const std::string&) override
    {
        ++shown;
        if (whileOpen)
            whileOpen();
    }
    void notice(const std::string&, const std::string&, NoticeIcon) override {}
    bool question(const std::string&, const std::string&, NoticeIcon) override { return false; }
    void error(const std::string&) override {}
};

TEST(CalibrationMessageBoxes, stopClickedWhileATickShowsABoxLeavesTheSliderAtTheLevelHeard)
{
    test::FakeWorld world;
    EventfulPrompts prompts;
    Calibration calibration(world.keyer, world.sequencer, prompts);
    ASSERT_TRUE(calibration.startMaximum());
    calibration.maximumTick();
    // The first tick, before this line, sent 0% and its VVV. The next tick's level write for 5%
    // fails and opens a box, and Stop is clicked inside that box.
    world.keyer.writeSucceeds = false;
    prompts.whileOpen = [&] { calibration.stopMaximum(); };
    calibration.maximumTick();
    // The unsounded 5% is taken back, so the slider shows 0%, the level heard last.
    EXPECT_EQ(calibration.state().maxVolume, 0);
    EXPECT_TRUE(calibration.state().maxStopped);
}

TEST(CalibrationMessageBoxes, aTickArrivingWhileABoxIsOpenDoesNotStackAnotherBox)
{
    test::FakeWorld world;
    EventfulPrompts prompts;
    Calibration calibration(world.keyer, world.sequencer, prompts);
    ASSERT_TRUE(calibration.startMaximum());
    world.keyer.connected = false;
    // These nested ticks run while a box from the outer tick is open and must not open boxes of
    // their own.
    prompts.whileOpen = [&] {
        calibration.maximumTick();
        calibration.minimumTick();
    };
    calibration.maximumTick();
    // One outer tick with no port shows two boxes, the same count as a tick whose two writes are
    // refused. The nested ticks add none.
    EXPECT_EQ(prompts.shown, 2);
    EXPECT_EQ(calibration.state().maxVolume, 0);
    // The guard is down again once the tick is over.
    calibration.maximumTick();
    // The second tick runs the nested ticks again while its own boxes are open; they still add
    // nothing, so the total goes from 2 to 4.
    EXPECT_EQ(prompts.shown, 4);
}

// One row of the test-message table: slider values in, and the exact command the keyer should
// receive.
struct TestMessageCase {
    std::string text;
    int speed;
    int pitch;
    int volume;
    std::string expected;
};

TEST_F(CalibrationFixture, theTestMessageCarriesTheSlidersAsTheKeyerReadsThem)
{
    // Ninety E's plus forty T's make a 130-character text. It is cut to 104 characters, so the
    // command "<M," + text + ",200,40,254,>" is exactly 120 characters long.
    const std::string ninety(90, 'E');
    const std::vector<TestMessageCase> cases = {
        {"CQ TEST", 40, 200, 100, "<M,CQ TEST,200,40,254,>"},
        {"CQ TEST", 10, 1000, 0, "<M,CQ TEST,1000,10,0,>"},
        {"", 25, 600, 50, "<M,,600,25,127,>"},
        // A comma would split the text at the keyer: it goes out as a blank.
        {"A,B", 20, 700, 5, "<M,A B,700,20,12,>"},
        // A text too long for 120 characters is shortened; the command keeps its ",>".
        {ninety + std::string(40, 'T'), 40, 200, 100,
         "<M," + ninety + std::string(14, 'T') + ",200,40,254,>"},
    };
    for (const auto& c : cases) {
        calibration.setText(c.text);
        calibration.setSpeed(c.speed);
        calibration.setPitch(c.pitch);
        calibration.setVolume(c.volume);
        // Clearing sent before each case leaves only that case's single command in the comparison.
        world.keyer.sent.clear();
        calibration.sendTestMessage();
        EXPECT_EQ(world.keyer.commands(), std::vector<std::string>{c.expected}) << c.text;
    }
    EXPECT_TRUE(world.prompts.asked.empty());
}

TEST_F(CalibrationFixture, sendingWithoutAPortOnlyTellsTheUser)
{
    world.keyer.connected = false;
    calibration.sendTestMessage();
    EXPECT_TRUE(world.keyer.sent.empty());
    // Sending a test message with no port shows exactly one message and writes nothing to the
    // keyer.
    ASSERT_EQ(world.prompts.asked.size(), 1u);
    EXPECT_EQ(world.prompts.asked[0].text, "Port is not connected -- use the Port menu");
}

struct CalibrationSettingsFixture : CalibrationFixture {
    test::TempFolder folder;
    std::string path() const { return folder.file("ArduinoTestRestart.rst"); }
};

TEST_F(CalibrationSettingsFixture, closingWritesEveryKeyInItsOrderAndShowingReadsThemBack)
{
    calibration.setMaxVolume(80);
    calibration.setMinVolume(7);
    calibration.setText("VVV DE K1ABC");
    calibration.setSpeed(22);
    calibration.setPitch(650);
    calibration.setVolume(45);
    calibration.writeSettings(path());
    // Keys are written in a fixed order, one per line, each line ending in CR LF.
    EXPECT_EQ(folder.read("ArduinoTestRestart.rst"),
              "SET_MAX_VOLUME=80\r\nSET_MIN_VOLUME=7\r\nMSG1_TEXT=VVV DE K1ABC\r\nMSG1_SPEED=22\r\n"
              "MSG1_PITCH=650\r\nMSG1_VOLUME=45\r\n");

    Calibration next(world.keyer, world.sequencer, world.prompts);
    next.readSettings(path());
    const KeyerTestState& s = next.state();
    EXPECT_EQ(s.maxVolume, 80);
    EXPECT_EQ(s.minVolume, 7);
    EXPECT_EQ(s.text, "VVV DE K1ABC");
    EXPECT_EQ(s.speed, 22);
    EXPECT_EQ(s.pitch, 650);
    EXPECT_EQ(s.volume, 45);
}

TEST_F(CalibrationSettingsFixture, storedNumbersOutsideASliderLandOnItsNearestEnd)
{
    // The LF-only speed line is read too. The huge pitch lands at the top end, 1000, and the
    // too-low speed at the bottom end, 10.
    folder.write("ArduinoTestRestart.rst",
                 "set_max_volume=250\r\nSET_MIN_VOLUME=-3\r\nMSG1_SPEED=5\nMSG1_PITCH=99999999999999\r\n"
                 "MSG1_VOLUME=101\r\n");
    calibration.readSettings(path());
    const KeyerTestState& s = calibration.state();
    EXPECT_EQ(s.maxVolume, 100);
    EXPECT_EQ(s.minVolume, 0);
    EXPECT_EQ(s.speed, 10);
    EXPECT_EQ(s.pitch, 1000);
    EXPECT_EQ(s.volume, 100);

    // MSG1_TEXT is missing from the file, so the text stays empty and is written back as an empty
    // value.
    calibration.writeSettings(path());
    EXPECT_EQ(folder.read("ArduinoTestRestart.rst"),
              "SET_MAX_VOLUME=100\r\nSET_MIN_VOLUME=0\r\nMSG1_TEXT=\r\nMSG1_SPEED=10\r\n"
              "MSG1_PITCH=1000\r\nMSG1_VOLUME=100\r\n");
}

TEST_F(CalibrationSettingsFixture, aValueThatIsNoNumberLeavesItsSliderWhereItWas)
{
    calibration.setSpeed(30);
    calibration.setPitch(500);
    // "25wpm" and "+" are rejected whole, and so are the empty and non-numeric volumes. " 700 " is
    // accepted with its blanks ignored, and the text is taken as given.
    folder.write("ArduinoTestRestart.rst",
                 "SET_MAX_VOLUME=loud\r\nSET_MIN_VOLUME=\r\nMSG1_TEXT=HELLO\r\nMSG1_SPEED=25wpm\r\n"
                 "MSG1_PITCH= 700 \r\nMSG1_VOLUME=+\r\n");
    calibration.readSettings(path());
    const KeyerTestState& s = calibration.state();
    // Both volume sliders and the message volume keep their starting 100, and speed keeps the 30
    // set before.
    EXPECT_EQ(s.maxVolume, 100);
    EXPECT_EQ(s.minVolume, 100);
    EXPECT_EQ(s.text, "HELLO");
    EXPECT_EQ(s.speed, 30);
    EXPECT_EQ(s.pitch, 700);
    EXPECT_EQ(s.volume, 100);
}

TEST_F(CalibrationSettingsFixture, noFileKeepsThePositionsOfTheLastShowing)
{
    calibration.setMaxVolume(35);
    calibration.setText("TEST");
    // A missing file changes nothing, so the values set before the read stay as they were.
    calibration.readSettings(path());
    EXPECT_EQ(calibration.state().maxVolume, 35);
    EXPECT_EQ(calibration.state().text, "TEST");
}

} // namespace
} // namespace zpt
