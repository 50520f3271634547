/*
 * Tests how the Trainer wires menu actions, keys and dialogs together. The areas covered are the
 * session log written at stop, save offers at start, close and exit, the F12 selection and
 * revision of a logged row, the start-up questions asked from stored settings, and a contest
 * change. WiringTest extends TrainerFixture, a created trainer with a plain operator and three
 * callers. It adds helpers to read prompt titles, to stop a session that holds an unsaved row, and
 * to write every settings file. Fake dialogs and prompts return results the test sets beforehand,
 * and clearRecords between steps limits each expectation to the action that follows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/TrainerFixture.h"
#include "core/TextFile.h"
#include "session/LogViewer.h"
#include "session/ScoringSummary.h"
#include "session/SessionLog.h"
#include "settings/ContestSelection.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

using Strings = std::vector<std::string>;

// Stored operator settings as CRLF-ended KEY=VALUE lines, the form in which the settings files are
// read back.
constexpr const char* storedUser = "USERCALL=QX0Z\r\nUSERNAME=JOHN\r\nUSERNUMBER=1234\r\nUSERSTATEPROVINCE=PEI\r\n"
                                   "USERPITCH=600\r\nUSERSTONEVOL=50\r\nUSERSPEED=25\r\n";
// The pool information block at the end of a stopped log is built from this file.
constexpr const char* storedImport = "MEMBERS_SOURCE=/home/op/lists/members.csv\r\nSAVE_IMPORT_TO=/tmp/pool.txt\r\n"
                                     "NUM_CALLERS=20\r\nCALLERS_PITCH_LIMIT=100\r\nCALLERS_MIN_SPEED=20\r\n"
                                     "CALLERS_MAX_SPEED=30\r\nCALLERS_MIN_VOLUME=50\r\nCALLERS_MAX_VOLUME=100\r\n";
// The 15-minute duration reappears in the session question text and in sessionMinutes after a kept
// start.
constexpr const char* storedSession =
    "SESSION_DURATION=15\r\nOPEN_ENDED=NO\r\nRANDOM_CALLERS=NO\r\nPREFILL_BONUS=NO\r\nRUBBER_CLOCK=YES\r\n";

struct WiringTest : test::TrainerFixture {
    // Returns a reference into the trainer's state, so it reflects later changes to the log.
    const Strings& log() { return trainer.state().sessionLog; }

    std::vector<std::string> promptTitles() const
    {
        Strings out;
        for (const auto& a : world.prompts.asked)
            out.push_back(a.title);
        return out;
    }

    // A stopped session whose log holds a QSO that was never saved.
    void stopWithUnsavedLog()
    {
        // The row is added straight to the fake view instead of being judged, so the unsaved flag
        // has to be set by hand below.
        startSession(5);
        world.view.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1405", "K1ABC", "JOHN", "1234", "K1ABC", "BOB", "12"});
        trainer.state().unsavedQsos = true;
        trainer.stopSession();
        // Clears what start and stop recorded, so tests see only the prompts and dialogs of the
        // next action.
        clearRecords();
    }

    // Writes all five settings files plus a caller list; formCreate then asks one question per
    // file in the order the questions test checks.
    void storeEverySetting()
    {
        folder.write("ContestRestart.rst", "CONTEST_NAME=ARRL DX CW\r\n");
        folder.write("CommRestart.rst", "PORTNAME=ttyUSB0\r\n");
        folder.write("UserRestart.rst", storedUser);
        folder.write("ConfigRestart.rst", storedSession);
        folder.write("ImportMembersRestart.rst", storedImport);
        // Two stored caller messages, which is why a kept pool later yields two callerMessages.
        folder.write("CallersToSendRestart.rst", "<D,K1ABC,BOB,12,-20,25,127,>\r\n<D,W2XYZ,ANN,7,10,28,100,>\r\n");
    }
};

} // namespace

// --- the session log --------------------------------------------------------

TEST_F(WiringTest, aStoppedSessionsLogEndsWithOneStopLineTheScoreCardAndThePoolBlock)
{
    // Without the import file the pool block would be empty and the assertion below would fail.
    folder.write("ImportMembersRestart.rst", storedImport);
    startSession(0);
    // The open-ended session runs for 185 ticks; the expected summary below is rated at 3 minutes.
    for (int i = 0; i < 185; ++i)
        trainer.sessionTick();
    trainer.stopSession();

    const auto stop = std::find(log().begin(), log().end(), "Session stopped at: 2026-12-15 1405");
    ASSERT_NE(stop, log().end());
    // Stop must add its stop line once, not once per path that closes the log.
    EXPECT_EQ(std::count_if(log().begin(), log().end(),
                            [](const std::string& l) { return l.rfind("Session stopped at:", 0) == 0; }),
              1);
    // An open-ended session is rated by the three whole minutes it ran.
    Strings expected = scoringSummary(trainer.state().counters, trainer.state().contest, false, 3);
    const Strings pool = poolInformationBlock(folder.file("ImportMembersRestart.rst"));
    ASSERT_FALSE(pool.empty());
    expected.insert(expected.end(), pool.begin(), pool.end());
    // Everything after the stop line must be the scoring summary followed by the pool block, and
    // nothing else.
    EXPECT_EQ(Strings(stop + 1, log().end()), expected);
}

TEST_F(WiringTest, startOffersToSaveTheUnsavedLogAndWritesItBeforeTheNewSessionBegins)
{
    stopWithUnsavedLog();
    const Strings old = log();
    // The queued Yes answers the save question that Start asks when the log is unsaved.
    world.prompts.answers = {true};
    world.dialogs.saveResult = folder.file("QX0Z.log");

    trainer.startSession();

    ASSERT_FALSE(world.prompts.asked.empty());
    EXPECT_EQ(world.prompts.asked[0].title, "Warning");
    EXPECT_EQ(world.prompts.asked[0].text, "Do you want to save the current log?");
    // The saved file holds the log as it was before the new session replaced it.
    EXPECT_EQ(readLines(folder.file("QX0Z.log")), old);
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    EXPECT_TRUE(world.view.rows.empty());
}

TEST_F(WiringTest, aFailedSaveAtStartKeepsTheOldLogAndDoesNotStart)
{
    stopWithUnsavedLog();
    const Strings old = log();
    world.prompts.answers = {true};
    // The save goes to a folder that does not exist, so the write fails.
    world.dialogs.saveResult = folder.file("no-such-folder/QX0Z.log");

    trainer.startSession();

    EXPECT_EQ(world.prompts.asked.back().kind, "error");
    // A failed save makes Start back out: the phase stays Stopped, and both the log and the logged
    // row stay.
    EXPECT_EQ(trainer.phase(), SessionPhase::Stopped);
    EXPECT_EQ(log(), old);
    EXPECT_EQ(world.view.rows.size(), 1u);
}

TEST_F(WiringTest, closingAndFileExitOfferTheUnsavedLogUnderTheirOwnTitles)
{
    stopWithUnsavedLog();
    // No answers are queued, so the question gets No and the close goes ahead without saving.
    EXPECT_TRUE(trainer.formCloseQuery()) << "No: the window closes without saving";
    EXPECT_EQ(promptTitles(), Strings{"Confirm closing"});
    EXPECT_EQ(world.prompts.asked[0].text, "Do you want to save the session log?");

    clearRecords();
    world.prompts.answers = {true};
    world.dialogs.saveResult = folder.file("no-such-folder/QX0Z.log");
    // fileExit asks under its own Warning title and returns false when the chosen save fails.
    EXPECT_FALSE(trainer.fileExit()) << "a failed save keeps the window open";
    EXPECT_EQ(world.prompts.asked.front().title, "Warning");

    clearRecords();
    world.prompts.answers = {true};
    world.dialogs.saveResult = folder.file("QX0Z.log");
    EXPECT_TRUE(trainer.fileExit());
    EXPECT_TRUE(fileExists(folder.file("QX0Z.log")));
    clearRecords();
    EXPECT_TRUE(trainer.formCloseQuery());
    // After a successful save the log is no longer unsaved, so the close query has nothing to ask.
    EXPECT_TRUE(world.prompts.asked.empty()) << "a saved log is not offered again";
}

TEST_F(WiringTest, saveCurrentSessionLogOffersTheContestsLogFolderAndWritesTheLog)
{
    startSession(5);
    trainer.stopSession();
    world.dialogs.saveResult = folder.file("mine.log");
    trainer.saveCurrentSessionLog();
    ASSERT_EQ(world.dialogs.opened.size(), 1u);
    // The fake records the save dialog as "Save:" plus folder, "|" and proposed name; the name
    // starts with the operator call and a dash.
    EXPECT_EQ(world.dialogs.opened[0].rfind("Save:" + logFolder(trainer.paths(), trainer.state().contest) + "|QX0Z-", 0),
              0u);
    EXPECT_EQ(readLines(folder.file("mine.log")), log());
    EXPECT_TRUE(trainer.state().logSaved);
}

TEST_F(WiringTest, theLogViewersShowTheCurrentLogAndOfferTheContestsLogFolder)
{
    startSession(5);
    trainer.viewCurrentLog();
    // The current-log viewer opens under its fixed caption with the session log's lines.
    EXPECT_EQ(world.dialogs.opened, Strings{std::string("ViewLog:") + currentLogCaption});
    EXPECT_EQ(world.dialogs.viewedLines.front(), log().front());

    clearRecords();
    trainer.viewPreviousLog();
    // The previous-log viewer opens a file dialog on the log folder of the current contest.
    EXPECT_EQ(world.dialogs.opened, Strings{"Open:" + logFolder(trainer.paths(), trainer.state().contest)});
}

// --- F12 and the revision of a logged row ------------------------------------

TEST_F(WiringTest, f12OnAnEmptyListSaysSoAndSelectsNothing)
{
    trainer.flow().keyF12();
    // With no rows there is nothing to select, so F12 only tells the user and leaves no row
    // focused.
    EXPECT_EQ(promptTexts(), Strings{"The log is empty -- nothing to edit"});
    EXPECT_FALSE(world.view.focusedRow);
}

TEST_F(WiringTest, f12SelectsTheLastRowAndARevisionRewritesOnlyThatRow)
{
    startSession(5);
    const LoggedQsoRow first{"15-Dec-26", "1401", "K1ABC", "JOHN", "1234", "K1ABC", "BOB", "12"};
    const LoggedQsoRow last{"15-Dec-26", "1402", "W2XYZ", "JOHN", "1234", "W2XY", "ANN", "7"};
    world.view.addLoggedQso(first);
    world.view.addLoggedQso(last);
    // The F12 button acts as the key does: it focuses the last row and gives the list the
    // keyboard.
    trainer.flow().buttonF12();
    EXPECT_EQ(world.view.focusedRow, std::optional<std::size_t>(1));
    EXPECT_TRUE(world.view.listHasKeyboard);

    const Strings logBefore = log();
    const int focusBefore = world.view.focusCount;
    // The fake revise dialog returns the corrected call, name and number. It was opened with the
    // row's received fields joined by spaces.
    world.dialogs.reviseResults = {std::string("W2XYZ ANN 7")};
    trainer.reviseQso();

    EXPECT_EQ(world.dialogs.opened.back(), "ReviseQso:W2XY ANN 7");
    // Only the received call of the focused row changes; its time and the other row stay as they
    // were.
    EXPECT_EQ(world.view.rows[1].rcvdCall, "W2XYZ");
    EXPECT_EQ(world.view.rows[1].utc, "1402");
    EXPECT_EQ(world.view.rows[0].rcvdCall, "K1ABC");
    EXPECT_EQ(log(), logBefore) << "a revision is not judged again";
    // A completed revision hands the keyboard back to the entry field by focusing it once.
    EXPECT_EQ(world.view.focusCount, focusBefore + 1) << "the entry field gets the keyboard back";
}

TEST_F(WiringTest, aCancelledRevisionOrNoFocusedRowChangesNothing)
{
    startSession(5);
    world.view.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1401", "K1ABC", "JOHN", "1234", "K1ABC", "BOB", "12"});
    world.view.focusedRow.reset();
    // With no focused row, reviseQso opens no dialog.
    trainer.reviseQso();
    EXPECT_TRUE(world.dialogs.opened.empty()) << "no row has the focus";

    trainer.flow().keyF12();
    const int focusBefore = world.view.focusCount;
    // No revise result is queued, so the dialog counts as cancelled and the row stays unchanged.
    trainer.reviseQso();
    EXPECT_EQ(world.dialogs.opened, Strings{"ReviseQso:K1ABC BOB 12"});
    EXPECT_EQ(world.view.rows[0].rcvdCall, "K1ABC");
    EXPECT_EQ(world.view.focusCount, focusBefore) << "a cancelled revision leaves the keyboard with the list";
}

TEST_F(WiringTest, eachJudgedQsosRowBecomesTheFocusedRowSoALaterKeyRevisesTheNewest)
{
    startSession(5);
    trainer.flow().keyF1();
    world.view.entry = "K1ABC BOB 12";
    // F3 judges the entry and logs a row; the row just logged becomes the focused one.
    trainer.flow().keyF3();
    trainer.flow().keyF12();
    ASSERT_EQ(world.view.focusedRow, std::optional<std::size_t>(0));

    trainer.flow().keyF1();
    world.view.entry = "W2XYZ ANN 7";
    trainer.flow().keyF3();
    ASSERT_EQ(world.view.rows.size(), 2u);
    EXPECT_EQ(world.view.focusedRow, std::optional<std::size_t>(1));
    // Because focus follows each new row, a revision right after F3 opens on the newest QSO.
    trainer.reviseQso();
    EXPECT_EQ(world.dialogs.opened.back(), "ReviseQso:W2XYZ ANN 7");
}

TEST_F(WiringTest, aRevisionAfterTheSessionStoppedLeavesTheDisabledEntryAlone)
{
    startSession(5);
    world.view.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1401", "K1ABC", "JOHN", "1234", "K1ABD", "BOB", "12"});
    trainer.stopSession();
    trainer.flow().keyF12();
    const int focusBefore = world.view.focusCount;
    world.dialogs.reviseResults = {std::string("K1ABC BOB 12")};
    // After stop the entry field is disabled, so the revision changes the row but the entry is not
    // focused.
    trainer.reviseQso();
    EXPECT_EQ(world.view.rows[0].rcvdCall, "K1ABC");
    EXPECT_EQ(world.view.focusCount, focusBefore);
}

// --- the start-up questions and what the first start does with them -----------

TEST_F(WiringTest, formCreateAsksTheStoredSettingsQuestionsInOrderWithTheirTitles)
{
    storeEverySetting();
    world.prompts.asked.clear();
    // The answers go in order to contest, port, operator, session and pool: keep, no reconnect,
    // keep, do not keep, keep.
    world.prompts.answers = {true, false, true, false, true};

    trainer.formCreate();

    EXPECT_EQ(promptTitles(), (Strings{"Current Contest", "Advisory", "Current User Information",
                                       "Current Session Information", "Current Caller Pool"}));
    // The texts are compared exactly. The contest text has a space before its line break, and the
    // session text has none.
    EXPECT_EQ(world.prompts.asked[0].text, "Continue using \r\nARRL DX CW");
    EXPECT_EQ(world.prompts.asked[1].text, "Reconnect to ttyUSB0?");
    EXPECT_EQ(world.prompts.asked[3].text, "Continue using\r\nDuration(mins): 15\r\nRandom Callers: No\r\n"
                                           "Name bonus: No\r\nComplete QSO before ending: Yes\r\n");
    const StartupAnswers& a = trainer.state().startup;
    EXPECT_TRUE(a.keepContest);
    EXPECT_FALSE(a.reconnectPort);
    EXPECT_TRUE(a.keepOperator);
    EXPECT_FALSE(a.keepSession);
    EXPECT_TRUE(a.keepPool);
    EXPECT_EQ(trainer.state().contestName, "ARRL DX CW");
    EXPECT_EQ(trainer.state().contest, Contest::ArrlDxCw);
}

TEST_F(WiringTest, theFirstStartActsOnTheKeptAnswersAndLaterStartsShowTheWindows)
{
    storeEverySetting();
    world.prompts.answers = {true, true, true, true, true};
    trainer.formCreate();
    clearRecords();

    trainer.startSession();
    // With everything kept, the first start opens only the port connection and uses the stored
    // contest, operator, session and callers.
    EXPECT_EQ(world.dialogs.opened, Strings{"Connect"}) << "stored contest, operator, session and callers are used";
    EXPECT_EQ(trainer.state().profile.operatorCall, "QX0Z");
    EXPECT_EQ(trainer.state().sessionMinutes, 15u);
    EXPECT_EQ(trainer.state().callerMessages.size(), 2u);

    trainer.stopSession();
    clearRecords();
    trainer.startSession();
    // The kept answers serve the first start only; a later start opens the operator, session and
    // import windows again.
    EXPECT_EQ(world.dialogs.opened, (Strings{"SetupUser", "ConfigSession", "ImportMembers"}));
}

TEST_F(WiringTest, aKeptPoolWithoutTheKeptContestIsImportedAgain)
{
    storeEverySetting();
    // The contest is not kept and no selection result is set, so SelectContest is cancelled while
    // the pool answer says keep.
    world.prompts.answers = {false, false, true, true, true};
    trainer.formCreate();
    clearRecords();

    trainer.startSession();
    EXPECT_EQ(world.dialogs.opened, (Strings{"SelectContest", "ImportMembers"}))
        << "the selection was cancelled; the stored pool may belong to another contest";
}

// --- File > Change Contest and the stored contest ------------------------------

TEST_F(WiringTest, changeContestLeadsThroughPoolSessionAndOperatorAndIsStoredAtClose)
{
    // Picks ARRL DX CW in the contest dialog; the trainer then opens import, session and operator
    // windows in that order.
    world.dialogs.selectContestResult = "ARRL DX CW";
    trainer.changeContest();
    EXPECT_EQ(world.dialogs.opened, (Strings{"SelectContest", "ImportMembers", "ConfigSession", "SetupUser"}));
    EXPECT_EQ(trainer.state().contest, Contest::ArrlDxCw);
    // The F6 button caption follows the contest, asking for RST under ARRL.
    EXPECT_EQ(world.view.captions.f6Button, "F6 - RST?");
    EXPECT_EQ(world.dialogs.setupUserContest, Contest::ArrlDxCw);

    // The chosen contest is written to its settings file only when the form closes.
    trainer.formClose();
    EXPECT_EQ(readStoredContest(folder.file("ContestRestart.rst")), "ARRL DX CW");
}

TEST_F(WiringTest, aCancelledContestSelectionLeavesTheContestAndOpensNothingElse)
{
    // No selection result is set, so the dialog is cancelled and nothing after it opens.
    trainer.changeContest();
    EXPECT_EQ(world.dialogs.opened, Strings{"SelectContest"});
    EXPECT_EQ(trainer.state().contestName, "Vexil ZPT");
}

} // namespace zpt
