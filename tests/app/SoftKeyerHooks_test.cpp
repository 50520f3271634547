// What the trainer tells the software keyer: when a session runs, and that the
// band conditions changed.

#include <gtest/gtest.h>

#include "app/TrainerFixture.h"
#include "softkeyer/BandConditionsFile.h"

namespace zpt::test {
namespace {

// Attaches soft-keyer hooks that record each running-state call in order and count band-condition
// changes.
struct SoftKeyerHooksTest : TrainerFixture {
    std::vector<bool> running;
    int changed = 0;

    SoftKeyerHooksTest()
    {
        // The first callback gets true or false as the band should sound or fall silent; the
        // second fires when applied band conditions change.
        trainer.attachSoftKeyer(SoftKeyerHooks{[this](bool on) { running.push_back(on); }, [this] { ++changed; }});
    }
};

TEST_F(SoftKeyerHooksTest, theBandSoundsWhileTheSessionClockRunsAndNotWhenPausedStoppedOrOver)
{
    // Start, pause, resume and stop each switch the sound, giving the alternating sequence checked
    // below.
    startSession(1);
    trainer.pauseSession();
    trainer.resumeSession();
    trainer.stopSession();
    EXPECT_EQ(running, (std::vector<bool>{true, false, true, false}));

    running.clear();
    startSession(1);
    // Ending a session silences the band just as stopping does.
    trainer.endSession();
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
}

TEST_F(SoftKeyerHooksTest, bandConditionsOpenTheirFileBesideTheProgramAndTellTheKeyerOnlyWhenApplied)
{
    // The fake dialog's result is left unset, so the dialog counts as cancelled and no change is
    // reported.
    trainer.bandConditions();
    EXPECT_EQ(world.dialogs.opened, std::vector<std::string>{"BandConditions"});
    // The dialog edits a file directly inside the program folder.
    EXPECT_EQ(world.dialogs.bandConditionsPath, folder.path() + "/BandConditions.rst");
    EXPECT_EQ(changed, 0) << "cancelled";

    world.dialogs.bandConditionsResult = true;
    trainer.bandConditions();
    EXPECT_EQ(changed, 1);
}

TEST_F(SoftKeyerHooksTest, aTrainerWithoutTheSoftwareKeyerRunsAsBefore)
{
    // Attaching empty hooks replaces the ones attached in the constructor, so neither callback
    // fires afterwards.
    trainer.attachSoftKeyer({});
    startSession(1);
    trainer.stopSession();
    world.dialogs.bandConditionsResult = true;
    trainer.bandConditions();
    EXPECT_TRUE(running.empty());
    EXPECT_EQ(changed, 0);
}

} // namespace
} // namespace zpt::test
