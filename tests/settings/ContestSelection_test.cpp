/*
 * Tests how the chosen contest is read from and written to its restart file, and how a contest
 * change runs. readStoredContest falls back to the club test only when the file is missing, and
 * cuts a stored name to 20 characters. changeContest opens the selection window through fake
 * dialogs. After an apply it runs four follow-up steps in a fixed order, recorded by the fixture.
 */
#include <gtest/gtest.h>

#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "settings/ContestSelection.h"

namespace zpt {
namespace {

TEST(StoredContest, readsTheNameOrFallsBackToTheClubTest)
{
    test::TempFolder folder;
    const std::string path = folder.file("ContestRestart.rst");
    // No file yet gives the club test.
    EXPECT_EQ(readStoredContest(path), "Vexil ZPT");

    folder.write("ContestRestart.rst", "contest_name=arrl dx cw\r\n");
    EXPECT_EQ(readStoredContest(path), "arrl dx cw");
    // Matching a name to a contest and to a list item ignores case.
    EXPECT_EQ(contestFromName(readStoredContest(path)), Contest::ArrlDxCw);
    EXPECT_EQ(contestItemFor(readStoredContest(path)), 1u);

    folder.write("ContestRestart.rst", "CONTEST_NAME=A contest name far too long\r\n");
    // The stored name is cut to its first 20 characters.
    EXPECT_EQ(readStoredContest(path), "A contest name far t");
    EXPECT_FALSE(contestItemFor(readStoredContest(path)));

    folder.write("ContestRestart.rst", "OTHER=1\r\n");
    // A file without the key gives an empty name, not the club test.
    EXPECT_EQ(readStoredContest(path), "");

    storeContest(path, "Vexil ZPT");
    // The key is written in upper case and the line ends in CR LF.
    EXPECT_EQ(readWholeFile(path), "CONTEST_NAME=Vexil ZPT\r\n");
}

struct ChangeContestFixture : ::testing::Test {
    MainState state;
    test::FakeDialogs dialogs;
    std::vector<std::string> steps;

    // The follow-up windows as the program opens them, each cancelled.
    ContestChangeSteps followUps()
    {
        return ContestChangeSteps{
            [this] { steps.push_back("apply:" + state.contestName); },
            [this] {
                steps.push_back("import");
                if (dialogs.showImportMembers(ImportSetup{}))
                    state.contestChanged = false;
            },
            [this] { steps.push_back(dialogs.showConfigSession(SessionConfigRequest{}) ? "config applied" : "config"); },
            [this] { steps.push_back(dialogs.showSetupUser("UserRestart.rst", state.contest) ? "user applied" : "user"); },
        };
    }
};

TEST_F(ChangeContestFixture, cancelChangesNothing)
{
    state.startup.keepPool = true;
    // The select window is shown with the current contest name.
    EXPECT_FALSE(changeContest(state, dialogs, followUps()));
    EXPECT_EQ(dialogs.selectContestShown, (std::vector<std::string>{"Vexil ZPT"}));
    EXPECT_EQ(state.contestName, "Vexil ZPT");
    EXPECT_FALSE(state.contestChanged);
    // A cancel leaves the keep-pool choice alone.
    EXPECT_TRUE(state.startup.keepPool);
    EXPECT_TRUE(steps.empty());
}

TEST_F(ChangeContestFixture, applyingSwitchesAndLeadsThroughTheThreeWindowsEachCancelled)
{
    state.startup.keepPool = true;
    dialogs.selectContestResult = "ARRL DX CW";
    EXPECT_TRUE(changeContest(state, dialogs, followUps()));
    EXPECT_EQ(state.contestName, "ARRL DX CW");
    EXPECT_EQ(state.contest, Contest::ArrlDxCw);
    EXPECT_TRUE(state.contestChanged); // no import completed
    // Applying a contest clears keep-pool.
    EXPECT_FALSE(state.startup.keepPool);
    EXPECT_EQ(steps, (std::vector<std::string>{"apply:ARRL DX CW", "import", "config", "user"}));
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"SelectContest", "ImportMembers", "ConfigSession", "SetupUser"}));
    // The user setup sees the new contest, so the state is updated before the follow-ups run.
    EXPECT_EQ(dialogs.setupUserContest, Contest::ArrlDxCw);
}

TEST_F(ChangeContestFixture, theSameContestAgainStillRunsTheFollowUpsAndACompletedImportClearsTheFlag)
{
    dialogs.selectContestResult = "Vexil ZPT";
    dialogs.importResult = "/pool.txt";
    dialogs.configResult = SessionConfig{};
    dialogs.setupUserResult = true;
    EXPECT_TRUE(changeContest(state, dialogs, followUps()));
    EXPECT_EQ(steps, (std::vector<std::string>{"apply:Vexil ZPT", "import", "config applied", "user applied"}));
    EXPECT_FALSE(state.contestChanged);
}

TEST_F(ChangeContestFixture, applyingWithoutSelectionLeavesAnEmptyNameUnderClubRules)
{
    state.contestName = "ARRL DX CW";
    state.contest = Contest::ArrlDxCw;
    dialogs.selectContestResult = "";
    EXPECT_TRUE(changeContest(state, dialogs, followUps()));
    EXPECT_EQ(state.contestName, "");
    // An empty name falls back to the club test's rules.
    EXPECT_EQ(state.contest, Contest::VexilZpt);
}

} // namespace
} // namespace zpt
