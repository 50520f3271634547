/*
 * Tests the Arduino setup window against fake keyer, sequencer and prompt objects, with its
 * settings file kept in a temporary folder. The fixture records whether every child QTimer was
 * running and then stops them all. Each test therefore calls tmSetMaxVolTimer and tmSetMinVolTimer
 * by hand and can count the exact commands the fake keyer got. The tests cover the sliders' ranges
 * and start positions, calibration start, ticks and stop, composing a message, and reading the
 * settings file on show and writing it on close. They also check that closing the window in either
 * way ends a running calibration.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/ui/ArduinoTests.h"

namespace zpt {
namespace {

struct ArduinoTestsWindow : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    // The window takes references into world, so world must be declared above it: members are
    // built in declaration order.
    TfmArduinoTests window{world.keyer, world.sequencer, world.prompts};

    // Starts true in the constructor and is ANDed with each timer's state, so it is false if any
    // timer was stopped; with no timers at all it would stay true, which is why the first test
    // also looks both timers up by name.
    bool timersStarted = false;

    // The tests tick by hand: the real timers are stopped so that a slow run
    // cannot slip an extra tick in.
    ArduinoTestsWindow()
    {
        // Pointing the settings path into the temporary folder gives each test its own
        // ArduinoTestRestart.rst.
        window.setSettingsPath(folder.file("ArduinoTestRestart.rst"));
        timersStarted = true;
        for (QTimer* timer : window.findChildren<QTimer*>()) {
            timersStarted = timersStarted && timer->isActive();
            timer->stop();
        }
    }

    template <typename T>
    T* child(const char* name)
    {
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in
        // functions returning void; the failure message carries the object name.
        T* found = window.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString label(const char* name) { return child<QLabel>(name)->text(); }
    // A real mouse click through QTest, so the button's clicked signal fires as it would for a
    // user.
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
};

TEST_F(ArduinoTestsWindow, opensWithItsDesignedSlidersAndEverythingEnabled)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), "Arduino Setup and Tests");
    EXPECT_EQ(child<QPlainTextEdit>("moInstruct")->toPlainText().split('\n').size(), 5);
    struct Expect {
        const char* slider;
        const char* label;
        int lowest, highest, position;
    };
    // Each row gives a slider, its value label, the range, and the start position, which the label
    // must show as a number.
    for (const Expect& e : {Expect{"tbMaxVolume", "lblMaxVol", 0, 100, 100},
                            Expect{"tbMinVolume", "lblMinVol", 0, 100, 100},
                            Expect{"tbSpeedMsg1", "lblSpeedMsg1", 10, 40, 40},
                            Expect{"tbPitchMsg1", "lblPitchMsg1", 200, 1000, 200},
                            Expect{"tbVolumeMsg1", "lblVolumeMsg1", 0, 100, 100}}) {
        QSlider* s = child<QSlider>(e.slider);
        EXPECT_EQ(s->minimum(), e.lowest) << e.slider;
        EXPECT_EQ(s->maximum(), e.highest) << e.slider;
        EXPECT_EQ(s->value(), e.position) << e.slider;
        EXPECT_TRUE(s->isEnabled()) << e.slider;
        EXPECT_EQ(label(e.label), QString::number(e.position)) << e.label;
    }
    for (const char* b : {"bnSetMaxVol", "bnStopMaxVol", "bnSetMinVol", "bnStopMinVol", "bnSendMsg1"})
        EXPECT_TRUE(child<QPushButton>(b)->isEnabled()) << b;
    // The window started its timers itself before show, at one tick per second.
    EXPECT_TRUE(timersStarted);
    for (const char* t : {"tmSetMaxVol", "tmSetMinVol"})
        EXPECT_EQ(child<QTimer>(t)->interval(), 1000) << t;
}

TEST_F(ArduinoTestsWindow, startAndTicksMoveTheMaximumSliderAndItsLabelUntilStop)
{
    window.show();
    // Starting the maximum calibration puts the level at 0, shows "0", and greys the start button.
    click("bnSetMaxVol");
    EXPECT_EQ(label("lblMaxVol"), "0");
    EXPECT_FALSE(child<QPushButton>("bnSetMaxVol")->isEnabled());
    window.tmSetMaxVolTimer();
    window.tmSetMaxVolTimer();
    // Each step is a level command followed by a VVV test message at 500 Hz and 20 wpm sounding at
    // that level; after two ticks the level is 12.
    EXPECT_EQ(world.keyer.commands(),
              (std::vector<std::string>{"<V,0,>", "<M,VVV,500,20,0,>", "<V,12,>", "<M,VVV,500,20,12,>"}));
    // The slider shows the level sent last.
    EXPECT_EQ(child<QSlider>("tbMaxVolume")->value(), 5);
    // The label follows the slider. A slider value of 5 goes with the sent level 12, which fits a
    // 0..100 slider over a 0..255 level (12 is about 4.7 percent).
    EXPECT_EQ(label("lblMaxVol"), "5");

    click("bnStopMaxVol");
    // Stop greys the slider and both Stop buttons.
    EXPECT_FALSE(child<QSlider>("tbMaxVolume")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("bnStopMaxVol")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("bnStopMinVol")->isEnabled());
    // A tick after Stop sends nothing, so the count stays at the four commands from before.
    window.tmSetMaxVolTimer();
    EXPECT_EQ(world.keyer.sent.size(), 4u);
}

TEST_F(ArduinoTestsWindow, draggingASliderIsWhatTheNextTickSends)
{
    window.show();
    click("bnSetMinVol");
    // Moving the slider during a run updates the label at once, and the next tick sends the
    // slider's value: 50 becomes <U,127,> on the 0..255 scale.
    child<QSlider>("tbMinVolume")->setValue(50);
    EXPECT_EQ(label("lblMinVol"), "50");
    window.tmSetMinVolTimer();
    EXPECT_EQ(world.keyer.commands().front(), "<U,127,>");
}

TEST_F(ArduinoTestsWindow, sendComposesTheTypedTextWithTheSliders)
{
    window.show();
    // The message frame carries the text, pitch, speed and level in that order: text, 600, 25, 0.
    QTest::keyClicks(child<QLineEdit>("ebMsg1"), "TEST DE K1ABC");
    child<QSlider>("tbSpeedMsg1")->setValue(25);
    child<QSlider>("tbPitchMsg1")->setValue(600);
    child<QSlider>("tbVolumeMsg1")->setValue(0);
    EXPECT_EQ(label("lblPitchMsg1"), "600");
    click("bnSendMsg1");
    EXPECT_EQ(world.keyer.commands(), std::vector<std::string>{"<M,TEST DE K1ABC,600,25,0,>"});
}

TEST_F(ArduinoTestsWindow, enterInTheTextFieldStartsNoCalibration)
{
    window.show();
    // Return in a dialog can press a default button, so this checks that it neither starts the
    // maximum calibration nor closes the window.
    QTest::keyClick(child<QLineEdit>("ebMsg1"), Qt::Key_Return);
    EXPECT_FALSE(window.calibration().state().maxRunning);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ArduinoTestsWindow, startWithoutAPortTellsTheUserAndClosesTheWindow)
{
    // With the fake port disconnected, Start prompts once and closes the window, and closing still
    // writes the settings file.
    world.keyer.connected = false;
    window.show();
    click("bnSetMaxVol");
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(world.prompts.asked.size(), 1u);
    EXPECT_EQ(world.prompts.asked[0].text, "Port is not connected -- use the Port menu");
    EXPECT_FALSE(folder.read("ArduinoTestRestart.rst").empty());
}

TEST_F(ArduinoTestsWindow, showingReadsTheSettingsFileAndEscapeWritesItBack)
{
    // The file uses CRLF lines. SET_MIN_VOLUME=300 lies above the slider's 100, so the slider
    // clamps it to 100. MSG1_PITCH=abc is not a number, and the pitch stays at 200.
    folder.write("ArduinoTestRestart.rst",
                 "SET_MAX_VOLUME=70\r\nSET_MIN_VOLUME=300\r\nMSG1_TEXT=PARIS\r\nMSG1_SPEED=18\r\n"
                 "MSG1_PITCH=abc\r\nMSG1_VOLUME=40\r\n");
    window.show();
    EXPECT_EQ(child<QSlider>("tbMaxVolume")->value(), 70);
    EXPECT_EQ(label("lblMinVol"), "100");
    EXPECT_EQ(child<QLineEdit>("ebMsg1")->text(), "PARIS");
    EXPECT_EQ(label("lblSpeedMsg1"), "18");
    EXPECT_EQ(label("lblPitchMsg1"), "200");

    child<QSlider>("tbVolumeMsg1")->setValue(65);
    // Escape closes the window and writes all six keys in a fixed order, with the current values:
    // 65 replaces 40, and the clamped 100 and 200 are stored.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(folder.read("ArduinoTestRestart.rst"),
              "SET_MAX_VOLUME=70\r\nSET_MIN_VOLUME=100\r\nMSG1_TEXT=PARIS\r\nMSG1_SPEED=18\r\n"
              "MSG1_PITCH=200\r\nMSG1_VOLUME=65\r\n");
}

// A calibration used to go on sounding every second behind the closed window
// until Stop was pressed after reopening it; closing now stops it.
TEST_F(ArduinoTestsWindow, closingTheWindowStopsBothCalibrationsAlsoWithEscape)
{
    // The two ways of closing the window, each paired with a name for failure messages.
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"Escape", [this] { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"close", [this] { window.close(); }},
    };
    for (const auto& [how, closeWindow] : closings) {
        for (const char* start : {"bnSetMaxVol", "bnSetMinVol"}) {
            window.show();
            click(start);
            // Clearing here counts only what is sent after the close.
            world.keyer.sent.clear();
            closeWindow();
            EXPECT_FALSE(window.isVisible()) << how;
            // The timers were stopped in the fixture, so the ticks are driven directly; a
            // calibration still running after the close would send on them.
            window.tmSetMaxVolTimer();
            window.tmSetMinVolTimer();
            EXPECT_TRUE(world.keyer.sent.empty()) << how << " " << start;
            // Reopening the window must offer both Start buttons again.
            window.show();
            EXPECT_TRUE(child<QPushButton>("bnSetMaxVol")->isEnabled()) << how << " " << start;
            EXPECT_TRUE(child<QPushButton>("bnSetMinVol")->isEnabled()) << how << " " << start;
        }
    }
}

} // namespace
} // namespace zpt
