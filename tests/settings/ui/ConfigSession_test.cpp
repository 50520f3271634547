/*
 * Drives the session configuration window through its widgets as a user would, while the window
 * runs. execute takes a SessionConfigRequest holding the restart file, two main-window flags, the
 * contest and the pileup file. It loads the restart file over those flags and returns the applied
 * choices, or nothing on Cancel or Escape. Apply writes the file and refuses, through the prompt
 * seam, a session with neither duration nor open end; choosing a duration and ticking open-ended
 * each clear the other.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "settings/ui/ConfigSession.h"

namespace zpt {
namespace {

struct ConfigSessionWindow : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    TfmConfigSession window{prompts};
    // The request holds the restart file, two main-window flags left false, the contest, and the
    // pileup file beside them.
    SessionConfigRequest request{folder.file("ConfigRestart.rst"), false, false, Contest::VexilZpt, folder.file("PileupRestart.rst")};

    // Shows the window and acts on it while it is open, as a user would.
    std::optional<SessionConfig> run(const std::function<void()>& act)
    {
        // A zero-delay timer runs the action once execute has entered the window's event loop; the
        // action must close the window, or execute does not return.
        QTimer::singleShot(0, &window, act);
        return window.execute(request);
    }
};

TEST_F(ConfigSessionWindow, appliedChoicesAreStoredAndShownAgainNextTime)
{
    const auto applied = run([this] {
        window.cbSessionLength->setCurrentText("30");
        window.ckbRandom->setChecked(true);
        window.ckbRubberClock->setChecked(true);
        window.bnApply->click();
    });
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->duration, "30");
    EXPECT_TRUE(applied->randomCallers && applied->rubberClock);
    EXPECT_EQ(folder.read("ConfigRestart.rst"),
              "SESSION_DURATION=30\r\nOPEN_ENDED=NO\r\nRANDOM_CALLERS=YES\r\nPREFILL_BONUS=NO\r\nRUBBER_CLOCK=YES\r\n");

    // The widgets are reset and the request flag cleared before the second run, so only a reload
    // of the stored file can bring back 30, the random tick and the rubber clock.
    window.cbSessionLength->setCurrentIndex(-1);
    window.ckbRubberClock->setChecked(false);
    request.randomCallers = false;
    bool shownRandom = false;
    QString shownLength;
    bool shownRubber = false;
    run([&] {
        shownLength = window.cbSessionLength->currentText();
        shownRandom = window.ckbRandom->isChecked();
        shownRubber = window.ckbRubberClock->isChecked();
        window.bnCancel->click();
    });
    EXPECT_EQ(shownLength, "30");
    EXPECT_TRUE(shownRandom) << "the file overrides what the main window ticked";
    EXPECT_TRUE(shownRubber);
}

TEST_F(ConfigSessionWindow, choosingADurationUnticksOpenEndedAndTickingItClearsTheDuration)
{
    request.openEnded = true;
    const auto applied = run([this] {
        EXPECT_TRUE(window.ckbOpenEnd->isChecked());
        window.cbSessionLength->setFocus();
        // Down from no selection picks the first item, 1; after clearing, two more Downs land on
        // the second item, 5.
        QTest::keyClick(window.cbSessionLength, Qt::Key_Down);
        EXPECT_EQ(window.cbSessionLength->currentText(), "1");
        EXPECT_FALSE(window.ckbOpenEnd->isChecked()) << "a chosen duration makes the session timed";
        window.ckbOpenEnd->click();
        EXPECT_EQ(window.cbSessionLength->currentIndex(), -1);
        window.ckbOpenEnd->click();
        EXPECT_EQ(window.cbSessionLength->currentIndex(), -1) << "unticking brings no duration back";
        QTest::keyClick(window.cbSessionLength, Qt::Key_Down);
        QTest::keyClick(window.cbSessionLength, Qt::Key_Down);
        window.bnApply->click();
    });
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->openEnded);
    EXPECT_EQ(applied->duration, "5");
}

TEST_F(ConfigSessionWindow, inArrlDxCwTheBonusBoxOpensUntickedAndGreyed)
{
    // For this contest the stored PREFILL_BONUS=YES is overridden, and Apply writes NO back to the
    // file.
    folder.write("ConfigRestart.rst", "SESSION_DURATION=10\r\nPREFILL_BONUS=YES\r\n");
    request.contest = Contest::ArrlDxCw;
    bool enabled = true;
    const auto applied = run([&] {
        enabled = window.ckbPrefillBonus->isEnabled();
        window.bnApply->click();
    });
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->prefillBonus);
    EXPECT_NE(folder.read("ConfigRestart.rst").find("PREFILL_BONUS=NO\r\n"), std::string::npos);

    // The same window is reused; switching the contest back re-enables the box on the next run.
    request.contest = Contest::VexilZpt;
    run([&] {
        enabled = window.ckbPrefillBonus->isEnabled();
        window.bnCancel->click();
    });
    EXPECT_TRUE(enabled);
}

TEST_F(ConfigSessionWindow, applyWithoutLengthOrOpenEndIsRefusedAndTheWindowStaysOpen)
{
    bool stillOpen = false;
    const auto applied = run([&] {
        // The first Apply has neither a duration nor an open end, so it shows one ERROR: prompt
        // and the window stays open; once open end is ticked, the second Apply closes it.
        window.bnApply->click();
        stillOpen = window.isVisible();
        window.ckbOpenEnd->setChecked(true);
        window.bnApply->click();
    });
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text.rfind("ERROR:", 0), 0u);
    EXPECT_TRUE(stillOpen);
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->openEnded);
}

TEST_F(ConfigSessionWindow, cancelAndEscapeCloseWithoutWriting)
{
    // Neither run creates the file, even with a length chosen before Escape.
    EXPECT_FALSE(run([this] { window.bnCancel->click(); }));
    EXPECT_FALSE(run([this] {
        window.cbSessionLength->setCurrentText("5");
        QTest::keyClick(&window, Qt::Key_Escape);
    }));
    EXPECT_FALSE(fileExists(folder.file("ConfigRestart.rst")));
}

} // namespace
} // namespace zpt
