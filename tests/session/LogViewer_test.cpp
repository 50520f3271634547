/*
 * Checks the log viewer. filterLog keeps every line for Complete, and for ErrorsOnly it keeps only
 * the QSO lines whose judging columns hold a starred field. The view functions pass lines to a
 * dialogs fake that records each dialog it opens as "Kind:title". viewCurrentLog shows the
 * in-memory session log. viewPreviousLog first opens a file chooser rooted in the current
 * contest's log folder under the catalogue path, then reads the chosen file and shows its lines; a
 * cancelled or unreadable choice stops after the chooser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PathCatalogue.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "session/LogViewer.h"

namespace zpt {
namespace {

const std::string startLine = "Session of 10 minute duration started at: 2026-12-15 1405 for Vexil ZPT";
const std::string bonusRight =
    "2026-12-15 1406 K1ABC         BOB           123     : OK          OK+BONUS    OK          3    650    28      70";
// A star after a judged field marks it wrong. "OK+BONUS" in bonusRight carries no star and does
// not count as an error, so only this line and wrongLongCall should pass ErrorsOnly.
const std::string wrongNumber =
    "2026-12-15 1408 W1XYZ         JIM           55      : OK          OK          56*         2    700    22      60";
// Here the starred text runs over into the next column, and the filter is still expected to catch
// it.
const std::string wrongLongCall =
    "2026-12-15 1409 VP2E/W1ABCD   JIM           56      : VP2E/W1ABCDEJIM*        OK          1    700    22      60";
const std::string allRight =
    "2026-12-15 1413 N2QQ          ANN           7       : OK          OK          OK          3    720    25      55";

TEST(LogViewerFilter, errorsOnlyKeepsJustTheLinesWithAWrongField)
{
    // Besides the QSO lines, the log holds the start line, the header, the stop line, a blank line
    // and summary lines. None of these has a star, so ErrorsOnly must drop them all.
    const std::vector<std::string> log{startLine, logHeaderLine(Contest::VexilZpt), bonusRight, wrongNumber,
                                       allRight, wrongLongCall, "Session stopped at: 2026-12-15 1415", " ",
                                       "Scoring summary:", "  Total Points (incl Bonus): 11 See note 4"};
    // The kept lines stay in input order, even though allRight sat between them and was dropped.
    EXPECT_EQ(filterLog(log, LogFilter::ErrorsOnly), (std::vector<std::string>{wrongNumber, wrongLongCall}));
    EXPECT_EQ(filterLog(log, LogFilter::Complete), log);
}

TEST(LogViewerFilter, errorsOnlyOfAnAllRightLogIsEmpty)
{
    const std::vector<std::string> log{startLine, logHeaderLine(Contest::VexilZpt), bonusRight, allRight};
    EXPECT_TRUE(filterLog(log, LogFilter::ErrorsOnly).empty());
    // An empty log gives an empty result for Complete as well.
    EXPECT_TRUE(filterLog({}, LogFilter::Complete).empty());
}

// Each test gets a fresh temporary folder, a fake world whose dialogs record what opens, a
// catalogue rooted at that folder, and a default MainState.
struct LogViewerFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    PathCatalogue paths{folder.path()};
    MainState state;
};

TEST_F(LogViewerFixture, currentLogShowsACopyOfTheSessionLog)
{
    state.sessionLog = {startLine, bonusRight};
    viewCurrentLog(state, world.dialogs);
    // The current log opens exactly one viewer, titled without a file name.
    EXPECT_EQ(world.dialogs.opened, (std::vector<std::string>{"ViewLog:Viewing Your Current Log"}));
    EXPECT_EQ(world.dialogs.viewedLines, state.sessionLog);
}

TEST_F(LogViewerFixture, previousLogStartsInTheCurrentContestsFolderAndShowsTheFile)
{
    // The file mixes a CRLF and an LF line ending and ends without a newline. The expected lines
    // show every ending stripped and no empty line added at the end.
    folder.write("old.log", startLine + "\r\n" + wrongNumber + "\n" + allRight);
    world.dialogs.openResult = folder.file("old.log");
    // ArrlDxCw should root the chooser in ARRL-DX-Logs and VexilZpt in ZPT-Logs, both under
    // ZPT-Simulator-Logs.
    state.contest = Contest::ArrlDxCw;
    viewPreviousLog(state, paths, world.dialogs);
    EXPECT_EQ(world.dialogs.opened,
              (std::vector<std::string>{"Open:" + folder.file("ZPT-Simulator-Logs/ARRL-DX-Logs"),
                                        "ViewLog:Viewing " + folder.file("old.log")}));
    EXPECT_EQ(world.dialogs.viewedLines, (std::vector<std::string>{startLine, wrongNumber, allRight}));

    // The record is cleared so that front() is the second call's chooser. openResult is still set,
    // so the file is read again.
    world.dialogs.opened.clear();
    state.contest = Contest::VexilZpt;
    viewPreviousLog(state, paths, world.dialogs);
    EXPECT_EQ(world.dialogs.opened.front(), "Open:" + folder.file("ZPT-Simulator-Logs/ZPT-Logs"));
}

TEST_F(LogViewerFixture, cancelledChoiceShowsNothing)
{
    // No openResult is set, so the chooser counts as cancelled and only its own "Open:" entry is
    // recorded.
    viewPreviousLog(state, paths, world.dialogs);
    EXPECT_EQ(world.dialogs.opened.size(), 1u);
}

TEST_F(LogViewerFixture, unreadableChoiceThrowsAndShowsNoViewer)
{
    // A missing file and a folder both fail to read. FileError must be thrown after the chooser
    // and before any viewer opens.
    for (const std::string& chosen : {folder.file("no-such.log"), folder.file("ZPT-Simulator-Logs")}) {
        world.dialogs.opened.clear();
        world.dialogs.openResult = chosen;
        EXPECT_THROW(viewPreviousLog(state, paths, world.dialogs), FileError) << chosen;
        EXPECT_EQ(world.dialogs.opened.size(), 1u) << chosen;
    }
}

TEST(LogViewerNotes, theFourNotesExplainTheReviewLines)
{
    // The notes are indexed from 0, so index 3 is the fourth and last note.
    const auto& notes = logViewerNotes();
    EXPECT_EQ(notes[0], "Note 1: Your logging entries are on the left followed on the right by review comments.");
    EXPECT_EQ(notes[3],
              "Note 4: Bonus! indicates that the name was entered before other station started his exchange");
}

} // namespace
} // namespace zpt
