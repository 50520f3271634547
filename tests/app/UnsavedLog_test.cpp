/*
 * Tests when closing asks to save the session log, and what writeUnsavedLog does with a log nobody
 * saved when the program ends. LogSession is a trainer with the plain operator and a running
 * five-minute session. Its helpers judge a QSO with F1, entry and Enter, save under a name, revise
 * the last row, and collect the questions File > Exit and then the close query ask. The table
 * tests build a fresh LogSession for each case. The writeUnsavedLog tests check the file name and
 * contents, that the trainer's log and phase are unchanged, and that a later start reports the
 * written file once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/TrainerFixture.h"
#include "core/TextFile.h"
#include "session/SessionLog.h"
#include "session/UnsavedLog.h"

namespace zpt {
namespace {

using Strings = std::vector<std::string>;

// A trainer on fake seams, and which closing questions its session leaves for
// File > Exit and the close box.
struct LogSession {
    // Declared before trainer, whose initializer reads both, because members are built in
    // declaration order.
    test::TempFolder folder;
    test::FakeWorld world;
    Trainer trainer{folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer, world.clock,
                                                world.sequencer, world.random}};

    LogSession()
    {
        trainer.formCreate();
        test::givePlainOperator(trainer);
        trainer.state().openEnded = false;
        trainer.state().sessionMinutes = 5;
        // A five-minute timed session is running when a LogSession is constructed.
        trainer.startSession();
    }
    void clearRecords()
    {
        world.prompts.asked.clear();
        world.dialogs.opened.clear();
    }
    void judgeQso(const std::string& entry)
    {
        // F1 first, then the typed entry, then Enter: the key sequence that judges and logs one
        // QSO.
        trainer.flow().keyF1();
        world.view.entry = entry;
        trainer.flow().keyEnter();
    }
    void save(const std::string& name)
    {
        world.dialogs.saveResult = folder.file(name);
        trainer.saveCurrentSessionLog();
    }
    void revise()
    {
        // Focuses the newest row. The revised number differs from the judged one, so the revision
        // really changes the row.
        world.view.selectLoggedQso(world.view.rows.size() - 1);
        world.dialogs.reviseResults = {std::string("K1ABC BOB 13")};
        trainer.reviseQso();
    }
    // The questions File > Exit and then the close query ask, all answered No.
    Strings closingQuestions()
    {
        // No answers are queued, so both questions, when asked, get No and nothing is saved.
        clearRecords();
        trainer.fileExit();
        trainer.formCloseQuery();
        Strings out;
        for (const auto& a : world.prompts.asked)
            out.push_back(a.text);
        return out;
    }
};

// testing::Test comes first so TEST_F can derive from this; LogSession supplies the members and
// the running session.
struct UnsavedLog : ::testing::Test, LogSession {};

// Asked in this order: the File > Exit question, then the close query's question.
const Strings bothQuestions{"Do you want to save the current log?", "Do you want to save the session log?"};

TEST_F(UnsavedLog, whatHappenedSinceTheLastSaveDecidesWhetherClosingAsks)
{
    struct Case {
        const char* what;
        std::function<void(LogSession&)> run;
        bool asks;
    };
    const Case cases[] = {
        {"a QSO judged after a save during the session",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             // This save is made mid-session, so the later QSO and Stop's closing lines leave the
             // log unsaved again.
             t.save("mid.log");
             t.judgeQso("W2XYZ ANN 7");
             t.trainer.stopSession();
         },
         true},
        {"a save during the session, then the closing lines of Stop",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.save("mid.log");
             t.trainer.stopSession();
         },
         true},
        {"a save after Stop",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.trainer.stopSession();
             // Saving after Stop covers the closing lines too, so closing has nothing to ask.
             t.save("end.log");
         },
         false},
        {"a revision after the save",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.trainer.stopSession();
             t.save("end.log");
             // A revision after the save changes the log, so closing asks again.
             t.revise();
         },
         true},
        {"a session without QSOs after declining to save at Start",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.trainer.stopSession();
             // The save question at Start gets No; the new session logs no QSO, so closing does
             // not ask.
             t.trainer.startSession(); // the question is answered No
             t.trainer.stopSession();
         },
         false},
        {"a session without QSOs after saving at Start",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.trainer.stopSession();
             t.world.prompts.answers = {true};
             t.world.dialogs.saveResult = t.folder.file("at-start.log");
             t.trainer.startSession();
             t.trainer.stopSession();
         },
         false},
    };
    for (const auto& c : cases) {
        LogSession t;
        c.run(t);
        // When the case asks, both the exit question and the close question must appear; otherwise
        // neither does.
        EXPECT_EQ(t.closingQuestions(), c.asks ? bothQuestions : Strings{}) << c.what;
    }
}

TEST_F(UnsavedLog, aSaveAtExitAfterAMidSessionSaveWritesTheLaterQsoAndTheClosingLines)
{
    judgeQso("K1ABC BOB 12");
    save("mid.log");
    judgeQso("W2XYZ ANN 7");
    trainer.stopSession();

    clearRecords();
    world.prompts.answers = {true};
    world.dialogs.saveResult = folder.file("exit.log");
    EXPECT_TRUE(trainer.fileExit());
    EXPECT_EQ(readLines(folder.file("exit.log")), trainer.state().sessionLog);
    // The exit save holds the full current log, which is longer than the mid-session save by the
    // later QSO and the closing lines.
    EXPECT_GT(readLines(folder.file("exit.log")).size(), readLines(folder.file("mid.log")).size());
    clearRecords();
    EXPECT_TRUE(trainer.formCloseQuery());
    EXPECT_TRUE(world.prompts.asked.empty());
}

// rfind starting at position 0 only matches at the start, giving a starts-with test.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Lists only the folder's direct entries, as full paths.
Strings filesIn(const std::string& folder)
{
    Strings out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        out.push_back(entry.path().string());
    return out;
}

TEST(UnsavedLogOnEnd, theLogNoSaveWroteGoesBesideTheLogsClosedAsStopClosesIt)
{
    struct Case {
        const char* what;
        std::function<void(LogSession&)> run;
        bool written;
    };
    const Case cases[] = {
        {"a running session with a judged QSO", [](LogSession& t) { t.judgeQso("K1ABC BOB 12"); }, true},
        {"a paused session with a judged QSO",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.trainer.pauseSession();
         },
         true},
        {"a stopped session never saved",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.trainer.stopSession();
         },
         true},
        {"a running session without QSOs", [](LogSession&) {}, false},
        {"a stopped session that was saved",
         [](LogSession& t) {
             t.judgeQso("K1ABC BOB 12");
             t.trainer.stopSession();
             t.save("saved.log");
         },
         false},
    };
    for (const auto& c : cases) {
        LogSession t;
        c.run(t);
        // Snapshots taken before the call prove that writing leaves the trainer's log and phase as
        // they were.
        const Strings logBefore = t.trainer.state().sessionLog;
        const SessionPhase phaseBefore = t.trainer.phase();
        const std::string logs = logFolder(t.trainer.paths(), t.trainer.state().contest);

        const auto written = t.trainer.writeUnsavedLog();
        EXPECT_EQ(t.trainer.state().sessionLog, logBefore) << c.what;
        EXPECT_EQ(t.trainer.phase(), phaseBefore) << c.what;
        if (!c.written) {
            EXPECT_FALSE(written) << c.what;
            // With nothing unsaved, neither a log file nor the note for the next start appears.
            EXPECT_TRUE(filesIn(logs).empty()) << c.what;
            EXPECT_FALSE(fileExists(t.folder.file(unsavedLogNoteName))) << c.what;
            continue;
        }
        ASSERT_TRUE(written) << c.what;
        EXPECT_EQ(filesIn(logs), Strings{*written}) << c.what;
        // The proposed name (operator call, local time) with "-unsaved" added.
        EXPECT_EQ(*written, logs + "/QX0Z-2026-12-15-1505-unsaved.log") << c.what;
        const Strings lines = readLines(*written);
        // At least four lines are required, so that begin() + 3 stays within both ranges compared
        // below.
        ASSERT_GE(lines.size(), 4u) << c.what;
        // The written file starts with the log's own first three lines; Stop-style closing lines
        // come after them.
        EXPECT_TRUE(std::equal(logBefore.begin(), logBefore.begin() + 3, lines.begin())) << c.what;
        int stopped = 0;
        bool summary = false;
        for (const auto& line : lines) {
            // A bool adds as 0 or 1, so this counts stop lines; exactly one must appear even for a
            // session already stopped.
            stopped += startsWith(line, "Session stopped at: ");
            summary = summary || line == "Scoring summary:";
        }
        EXPECT_EQ(stopped, 1) << c.what;
        EXPECT_TRUE(summary) << c.what;
    }
}

TEST(UnsavedLogOnEnd, twoProgramsEndedInTheSameMinuteEachKeepTheirOwnLog)
{
    LogSession first;
    first.judgeQso("K1ABC BOB 12");
    // A second program on the same folders, ended by the same signal.
    LogSession second;
    // The second folder is replaced by a symbolic link to the first, so both trainers write into
    // the same logs folder.
    std::filesystem::remove_all(second.folder.path());
    std::filesystem::create_directory_symlink(first.folder.path(), second.folder.path());
    second.judgeQso("W2XYZ ANN 7");

    const auto a = first.trainer.writeUnsavedLog();
    const auto b = second.trainer.writeUnsavedLog();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    const std::string logs = logFolder(first.trainer.paths(), first.trainer.state().contest);
    EXPECT_EQ(*a, logs + "/QX0Z-2026-12-15-1505-unsaved.log");
    // The second file gets a "-2" suffix instead of overwriting the first, and each file keeps its
    // own QSO.
    EXPECT_NE(b->find("QX0Z-2026-12-15-1505-unsaved-2.log"), std::string::npos) << *b;
    EXPECT_NE(readWholeFile(*a).find("K1ABC"), std::string::npos);
    EXPECT_NE(readWholeFile(*b).find("W2XYZ"), std::string::npos);
}

TEST(UnsavedLogOnEnd, theNextStartSaysOnceWhereTheLogWasWritten)
{
    std::string written;
    test::TempFolder folder;
    {
        test::FakeWorld world;
        Trainer trainer{folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer,
                                                    world.clock, world.sequencer, world.random}};
        trainer.formCreate();
        test::givePlainOperator(trainer);
        trainer.state().openEnded = true;
        trainer.startSession();
        trainer.flow().keyF1();
        world.view.entry = "K1ABC BOB 12";
        trainer.flow().keyEnter();
        // value_or("") turns a missing result into an empty string, which the assertion below
        // catches.
        written = trainer.writeUnsavedLog().value_or("");
        ASSERT_FALSE(written.empty());
    }
    // Two restarts on the same folder, each with fresh fakes; the first names the written log and
    // the second says nothing.
    for (int start = 0; start < 2; ++start) {
        test::FakeWorld world;
        Trainer trainer{folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer,
                                                    world.clock, world.sequencer, world.random}};
        trainer.formCreate();
        int told = 0;
        for (const auto& asked : world.prompts.asked) {
            if (asked.title != unsavedLogTitle)
                continue;
            ++told;
            // The message must contain the full path of the file written before the restart.
            EXPECT_NE(asked.text.find(written), std::string::npos) << asked.text;
        }
        EXPECT_EQ(told, start == 0 ? 1 : 0) << "start " << start;
        EXPECT_TRUE(fileExists(written)) << "the log itself stays";
    }
}

} // namespace
} // namespace zpt
