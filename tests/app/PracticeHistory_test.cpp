/*
 * Tests how practice sessions worked through the trainer are recorded in the SQLite practice
 * history, and how saved session logs are imported into it. The fixture presses the flow keys,
 * advances time with sessionTick, and reads results back through History queries and the prompts
 * the fake world collected. Several tests damage, block, delete or lock the history file to check
 * that practice goes on, that the user is told once, and that kept writes are replayed in order
 * when writing works again. The last group checks that importSavedLogs recognises a session
 * already in the history and prefers the most complete file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "app/TrainerFixture.h"
#include "core/TextFile.h"
#include "session/History.h"
#include "session/LogImport.h"
#include "session/PracticeStatistics.h"
#include "session/SessionLog.h"
#include "session/Sqlite.h"

namespace zpt {
namespace {

// Sessions worked through the trainer's keys, recorded into the history in the
// program folder's log folder.
struct PracticeHistoryTest : test::TrainerFixture {
    History& history()
    {
        // Returns the history held by the practice side; EXPECT_NE flags any test in which none
        // could be opened.
        History* h = trainer.practice().history();
        EXPECT_NE(h, nullptr);
        return *h;
    }

    // The first QSO of a session begins with F1; F3 logs a QSO and sends the next caller.
    void work(const std::string& entry, int callRequests = 0, int agains = 0)
    {
        // An empty log view means no QSO yet, so F1 starts the first exchange; later calls rely on
        // the previous F3 having sent the next caller.
        if (world.view.rows.empty())
            trainer.flow().keyF1();
        // The F5 and F8 presses are recorded as call requests and again requests before F3 logs
        // the entry.
        for (int i = 0; i < callRequests; ++i)
            trainer.flow().keyF5();
        for (int i = 0; i < agains; ++i)
            trainer.flow().keyF8();
        world.view.entry = entry;
        trainer.flow().keyF3();
    }

    std::vector<std::string> textsHolding(const std::string& part) const
    {
        std::vector<std::string> out;
        // Keeps only the prompt texts that hold the fragment, in the order they were asked.
        for (const std::string& text : promptTexts())
            if (text.find(part) != std::string::npos)
                out.push_back(text);
        return out;
    }

    void tick(int seconds)
    {
        // Each sessionTick counts as one second of session time here.
        for (int i = 0; i < seconds; ++i)
            trainer.sessionTick();
    }
};

TEST_F(PracticeHistoryTest, eachJudgedQsoIsRecordedWithWhatWasSentTypedAndAsked)
{
    startSession(10);
    // One F5 and two F8 give requests {1, 0, 0, 2} and three request times, so 500 + 3 × 750 =
    // 2750 ms.
    work("k1abc bob 12", 1, 2);
    tick(60);
    // The call is mistyped by one letter: the call and the second field are judged wrong, the
    // first field right, and the QSO scores 1 point instead of 3.
    work("W2XYS ANN 8");

    const auto qsos = history().qsos({});
    ASSERT_EQ(qsos.size(), 2u);
    const QsoRecord& first = qsos[0];
    EXPECT_EQ(first.sent, (QsoFields{"K1ABC", "BOB", "12"}));
    EXPECT_EQ(first.typed, (QsoFields{"K1ABC", "BOB", "12"}));
    EXPECT_EQ(first.pitch, 600);
    EXPECT_EQ(first.speed, 25);
    EXPECT_EQ(first.level, 78);  // the keyer level 200 as a percent
    EXPECT_TRUE(first.perfect());
    EXPECT_EQ(first.points, 3);
    EXPECT_EQ(first.requests, (FillRequests{1, 0, 0, 2}));
    // Sent with F1, then the call command after 500 ms, three requests of 750 ms each.
    ASSERT_TRUE(first.firstSoundToLoggedMs);
    EXPECT_EQ(*first.firstSoundToLoggedMs, 500 + 3 * 750);

    const QsoRecord& second = qsos[1];
    // sequence numbers the QSOs within a session, starting at 0.
    EXPECT_EQ(second.sequence, 1);
    EXPECT_EQ(second.sent.call, "W2XYZ");
    EXPECT_EQ(second.typed.call, "W2XYS");
    EXPECT_FALSE(second.callRight);
    EXPECT_TRUE(second.exchange1Right);
    EXPECT_FALSE(second.exchange2Right);
    EXPECT_EQ(second.points, 1);
    EXPECT_EQ(second.requests, FillRequests{});
}

TEST_F(PracticeHistoryTest, theLiveScoreFollowsEachJudgedQso)
{
    startSession(10);
    // The score line is filled as soon as the session starts, before any QSO is logged.
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 0   Points: 0   Rate: 0/h (last 10 min), 0/h (session)   Perfect: 0.00%");
    tick(30);
    work("K1ABC BOB 12");
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 1   Points: 3   Rate: 60/h (last 10 min), 60/h (session)   Perfect: 100.00%");
    tick(90);
    work("W2XYZ ANN 8");
    // The two QSOs score 3 and 2 for a total of 5, and only the first is perfect, so the perfect
    // share falls to 50.00%.
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 2   Points: 5   Rate: 60/h (last 10 min), 60/h (session)   Perfect: 50.00%");
}

TEST_F(PracticeHistoryTest, theSessionIsRecordedFromStartToHowItEnded)
{
    // The pool settings in this file are copied into the session record, as poolFile and maxSpeed
    // show below.
    folder.write("ImportMembersRestart.rst", "SAVE_IMPORT_TO=/tmp/pool.txt\r\nNUM_CALLERS=20\r\n"
                                             "CALLERS_MIN_SPEED=20\r\nCALLERS_MAX_SPEED=30\r\n");
    startSession(2);
    work("K1ABC BOB 12", 0, 1);
    tick(30);
    // The two-minute session is stopped after 30 ticks, so secondsRun is 30 and ending is Stopped.
    trainer.stopSession();

    startSession(1);
    // The one-minute session runs its full 60 seconds and ends by itself, which is recorded as
    // RanOut.
    tick(60);

    const auto sessions = history().sessions({});
    ASSERT_EQ(sessions.size(), 2u);
    const SessionRecord& stopped = sessions[0];
    EXPECT_EQ(stopped.contest, "Vexil ZPT");
    EXPECT_EQ(stopped.ending, SessionEnding::Stopped);
    EXPECT_EQ(stopped.secondsRun, 30);
    EXPECT_EQ(stopped.minutesConfigured, 2u);
    EXPECT_EQ(stopped.pool.poolFile, "/tmp/pool.txt");
    EXPECT_EQ(stopped.pool.maxSpeed, 30);
    EXPECT_EQ(stopped.totals.callersSent, 2);
    EXPECT_EQ(stopped.totals.perfectQsos, 1);
    EXPECT_EQ(stopped.totals.agnRequests, 1);
    EXPECT_TRUE(stopped.ended);
    EXPECT_EQ(sessions[1].ending, SessionEnding::RanOut);
    EXPECT_EQ(sessions[1].secondsRun, 60);
}

TEST_F(PracticeHistoryTest, closingTheProgramMidSessionRecordsItUnfinished)
{
    startSession(5);
    work("K1ABC BOB 12");
    // Closing while a session runs marks it Unfinished but keeps the totals gathered so far.
    trainer.formClose();
    const auto sessions = history().sessions({});
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].ending, SessionEnding::Unfinished);
    EXPECT_EQ(sessions[0].totals.perfectQsos, 1);
}

TEST_F(PracticeHistoryTest, aRevisionUpdatesTheRecordedRow)
{
    startSession(5);
    work("K1ABC BOB 12");
    work("W2XYS ANN 7");
    world.view.focusedRow = 1;
    world.dialogs.reviseResults.push_back("W2XYZ ANN 7");
    // The revise dialog returns the corrected entry for the focused second row. The history stores
    // it in revised and keeps the mistyped call in typed.
    trainer.reviseQso();

    const auto qsos = history().qsos({});
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_FALSE(qsos[0].revised);
    ASSERT_TRUE(qsos[1].revised);
    EXPECT_EQ(*qsos[1].revised, (QsoFields{"W2XYZ", "ANN", "7"}));
    EXPECT_EQ(qsos[1].typed.call, "W2XYS");
}

TEST_F(PracticeHistoryTest, aDamagedHistoryIsMovedAsideWithAMessageAndPracticeGoesOn)
{
    const std::string path = historyDatabasePath(trainer.paths());
    // 3000 '#' bytes cannot be read as a database, so opening the history at session start fails.
    folder.write("ZPT-Simulator-Logs/" + std::string(historyFileName), std::string(3000, '#'));
    trainer.state().openEnded = false;
    trainer.state().sessionMinutes = 5;
    trainer.startSession();

    const auto texts = promptTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(path + " was damaged"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(path + ".damaged"), std::string::npos) << texts[0];
    // The damaged bytes are moved unchanged to path plus .damaged, and a new history at path takes
    // the QSO logged below.
    EXPECT_EQ(readWholeFile(path + ".damaged"), std::string(3000, '#'));
    work("K1ABC BOB 12");
    EXPECT_EQ(history().qsoCount(), 1);
}

TEST_F(PracticeHistoryTest, aSavedLogImportsAsTheSessionThatWasRecordedLive)
{
    startSession(10);
    work("K1ABC BOB 12", 1);
    tick(40);
    work("W2XYS ANN 8", 0, 1);
    tick(20);
    trainer.stopSession();
    const std::string logPath = folder.file("ZPT-Simulator-Logs/ZPT-Logs/QX0Z-2026-12-15-1405.log");
    // Saves the session log where savedLogFiles finds it, so the import below meets a session that
    // was already recorded live.
    writeLines(logPath, trainer.state().sessionLog);
    const auto live = history().qsos({});

    // The same session, already recorded live, is not taken twice.
    const auto again = importSavedLogs(history(), savedLogFiles(trainer.paths()));
    EXPECT_EQ(again.sessionsAdded, 0);
    EXPECT_EQ(again.alreadyInHistory, 1);

    History fresh(folder.file("fresh.sqlite"));
    // The restart file is not a session log; it is listed in notLogs, and the import still
    // proceeds.
    const auto report = importSavedLogs(fresh, {logPath, folder.file("ContestRestart.rst")});
    EXPECT_EQ(report.sessionsAdded, 1);
    EXPECT_EQ(report.qsosAdded, 2);
    ASSERT_EQ(report.notLogs.size(), 1u);
    const auto imported = fresh.qsos({});
    ASSERT_EQ(imported.size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(imported[i].sent, live[i].sent);
        EXPECT_EQ(imported[i].typed, live[i].typed);
        EXPECT_EQ(imported[i].points, live[i].points);
        EXPECT_EQ(imported[i].perfect(), live[i].perfect());
        EXPECT_EQ(imported[i].speed, live[i].speed);
        EXPECT_EQ(imported[i].pitch, live[i].pitch);
        EXPECT_EQ(imported[i].level, live[i].level);
    }
    const auto sessions = fresh.sessions({});
    ASSERT_EQ(sessions.size(), 1u);
    const auto liveSessions = history().sessions({});
    ASSERT_EQ(liveSessions.size(), 1u);
    const SessionCounters& liveTotals = liveSessions[0].totals;
    // The imported totals are rebuilt from the log: one F5 and one F8 give one call request and
    // one again request.
    EXPECT_EQ(sessions[0].totals.callersSent, liveTotals.callersSent);
    EXPECT_EQ(sessions[0].totals.totalPoints, liveTotals.totalPoints);
    EXPECT_EQ(sessions[0].totals.callRequests, 1);
    EXPECT_EQ(sessions[0].totals.agnRequests, 1);
    EXPECT_EQ(sessions[0].ending, SessionEnding::Stopped);

    // The same file again, under another name too, adds nothing.
    folder.write("copy.log", readWholeFile(logPath));
    // copy.log holds the same text under another name. Both files are recognised as the session
    // already imported, so nothing is added.
    const auto twice = importSavedLogs(fresh, {logPath, folder.file("copy.log")});
    EXPECT_EQ(twice.sessionsAdded, 0);
    EXPECT_EQ(twice.alreadyInHistory, 2);
    EXPECT_EQ(fresh.qsoCount(), 2);
}

TEST_F(PracticeHistoryTest, theLiveScoreAgesEverySecondAlsoWithoutAQso)
{
    startSession(30);
    tick(30);
    work("K1ABC BOB 12");
    tick(1);
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 1   Points: 3   Rate: 60/h (last 10 min), 60/h (session)   Perfect: 100.00%");
    // Ten quiet minutes later the last ten minutes hold no QSO.
    tick(600);
    // The ten-minute rate drops to 0 once the QSO is more than ten minutes old, while the session
    // rate still counts it.
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 1   Points: 3   Rate: 0/h (last 10 min), 5/h (session)   Perfect: 100.00%");
}

// The history's path blocked by a folder: nothing can open it there.
struct BlockedHistoryTest : PracticeHistoryTest {
    // A directory at the database path makes every open there fail until unblock removes it.
    std::string path = historyDatabasePath(trainer.paths());
    void block() { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }
    void unblock() { ASSERT_EQ(::rmdir(path.c_str()), 0); }
};

TEST_F(BlockedHistoryTest, aHistoryThatCannotBeOpenedIsTriedAgainAtEachSessionStartAndSaysSo)
{
    block();
    trainer.state().openEnded = true;
    // An open-ended session still tries the history and prompts once, starting with ERROR: and
    // naming the path.
    trainer.startSession();
    auto texts = promptTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("ERROR:", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(path), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("Practice is not being recorded"), std::string::npos) << texts[0];
    trainer.stopSession();

    // This start retries the history without a prompt. The live score shows NOT RECORDED, and the
    // QSO is kept in memory.
    startSession(10);
    work("K1ABC BOB 12");
    EXPECT_TRUE(promptTexts().empty()) << "told once, not at every start";
    EXPECT_NE(world.view.liveScore.find("NOT RECORDED"), std::string::npos);
    EXPECT_NE(trainer.practice().notRecording().find("Practice is not being recorded"), std::string::npos);
    trainer.stopSession();

    unblock();
    // With the directory gone, the history opens, and the sessions and QSO kept meanwhile are
    // written to it.
    trainer.startSession();
    // (The start also asks about saving the last session's log.)
    texts = textsHolding("Practice is being recorded again");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("The QSO kept meanwhile is written"), std::string::npos) << texts[0];
    EXPECT_EQ(world.view.liveScore.find("NOT RECORDED"), std::string::npos);
    work("W2XYZ ANN 7");
    trainer.stopSession();
    EXPECT_TRUE(trainer.practice().notRecording().empty());
    // The sessions practised meanwhile are kept too.
    History written(path);
    // Three sessions are expected, one per start: the open-ended one, the ten-minute one, and the
    // one after unblocking. The two QSOs come from the last two sessions.
    EXPECT_EQ(written.sessions({}).size(), 3u);
    EXPECT_EQ(written.qsoCount(), 2);
}

TEST_F(PracticeHistoryTest, theStatisticsReadAHistoryThatCannotBeWritten)
{
    const std::string path = historyDatabasePath(trainer.paths());
    {
        History written(path);
        SessionRecord session;
        session.contest = "Vexil ZPT";
        QsoRecord qso;
        qso.sessionId = written.beginSession(session);
        written.addQso(qso);
    }
    // A journal that cannot be made: the file can be read as it stands, never written.
    ASSERT_EQ(::mkdir((path + "-wal").c_str(), 0755), 0);

    // A directory where the -wal journal would go leaves the file readable but not writable. The
    // history opens read-only, reading works, and practice is reported as not recorded.
    History* reading = trainer.practice().historyForReading();
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(reading->readOnly());
    EXPECT_EQ(reading->qsoCount(), 1);
    EXPECT_NE(trainer.practice().notRecording().find("Practice is not being recorded"), std::string::npos);
}

// Another program holds the history's write lock: every write fails until it lets go.
struct LockedHistoryTest : PracticeHistoryTest {
    std::unique_ptr<sql::Database> holder;
    void lock()
    {
        // A zero busy timeout makes the trainer's writes fail at once instead of waiting for the
        // lock.
        history().database().setBusyTimeout(0);
        holder = std::make_unique<sql::Database>(historyDatabasePath(trainer.paths()));
        // BEGIN EXCLUSIVE takes the write lock on a second connection and holds it until unlock
        // commits.
        holder->execute("BEGIN EXCLUSIVE");
    }
    void unlock()
    {
        holder->execute("COMMIT");
        holder.reset();
    }
};

TEST_F(LockedHistoryTest, failedWritesAreKeptAndWrittenInOrderWhenTheHistoryCanBeWrittenAgain)
{
    // Gives the session one more caller, whose details match the entry worked after unlocking.
    trainer.state().callersToSend.push_back("F5ABC,JOE,5,");
    trainer.state().callerMessages.push_back("<D,F5ABC,JOE,5,600,25,200,>");
    startSession(10);
    work("K1ABC BOB 12");
    lock();
    work("W2XYS ANN 7");
    work("G3AAA TOM 99");
    ASSERT_EQ(promptTexts().size(), 1u) << "told once";
    EXPECT_NE(promptTexts()[0].find("Practice is not being recorded"), std::string::npos);
    EXPECT_NE(world.view.liveScore.find("NOT RECORDED"), std::string::npos);
    // The two QSOs logged while the lock is held are queued, not lost.
    EXPECT_EQ(trainer.practice().pendingWrites(), 2u);
    unlock();

    work("F5ABC JOE 5");
    ASSERT_EQ(promptTexts().size(), 2u);
    EXPECT_NE(promptTexts()[1].find("Practice is being recorded again"), std::string::npos) << promptTexts()[1];
    // The first write after unlocking flushes the queue, and the message reports three QSOs kept
    // meanwhile.
    EXPECT_NE(promptTexts()[1].find("The 3 QSOs kept meanwhile"), std::string::npos) << promptTexts()[1];
    EXPECT_EQ(world.view.liveScore.find("NOT RECORDED"), std::string::npos);
    trainer.stopSession();

    const auto qsos = history().qsos({});
    ASSERT_EQ(qsos.size(), 4u);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(qsos[static_cast<std::size_t>(i)].sequence, i);
    EXPECT_EQ(qsos[1].typed.call, "W2XYS");
    // The session's row agrees with its QSO rows.
    const auto sessions = history().sessions({});
    ASSERT_EQ(sessions.size(), 1u);
    std::int32_t perfect = 0;
    std::int32_t points = 0;
    for (const QsoRecord& q : qsos) {
        perfect += q.perfect();
        points += q.points;
    }
    // The session totals are compared with sums over the QSO rows, so replayed writes must also
    // bring the session row up to date.
    EXPECT_EQ(sessions[0].totals.perfectQsos, perfect);
    EXPECT_EQ(sessions[0].totals.totalPoints, points);
    EXPECT_EQ(sessions[0].ending, SessionEnding::Stopped);
}

TEST_F(LockedHistoryTest, aSessionWhoseStartAndEndFailedIsWrittenWholeAtTheNextSession)
{
    history();
    lock();
    // While the lock is held, both the session's start and its end fail to write; they are kept
    // until the next session start can write them.
    startSession(10);
    work("K1ABC BOB 12");
    tick(30);
    trainer.stopSession();
    unlock();
    startSession(10);
    trainer.stopSession();

    const auto sessions = history().sessions({});
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].ending, SessionEnding::Stopped);
    EXPECT_EQ(sessions[0].secondsRun, 30);
    EXPECT_EQ(sessions[0].totals.perfectQsos, 1);
    const auto qsos = history().qsos({});
    ASSERT_EQ(qsos.size(), 1u);
    // The QSO carries the id that the delayed session row received, so the kept QSO is linked only
    // after its session row exists.
    EXPECT_EQ(qsos[0].sessionId, sessions[0].id);
}

TEST_F(PracticeHistoryTest, aHistoryDeletedWhileTheProgramRunsIsNoticedAtTheNextSessionStart)
{
    const std::string path = historyDatabasePath(trainer.paths());
    startSession(10);
    work("K1ABC BOB 12");
    trainer.stopSession();
    // Removes the database and its -wal and -shm companions, so nothing of the old file remains.
    for (const char* suffix : {"", "-wal", "-shm"})
        ::unlink((path + suffix).c_str());

    clearRecords();
    trainer.startSession();
    const auto texts = textsHolding("deleted");
    ASSERT_EQ(texts.size(), 1u);
    // The new file holds only the session started after the deletion; the earlier session is not
    // written back.
    EXPECT_NE(texts[0].find(path + " was deleted or replaced"), std::string::npos) << texts[0];
    work("W2XYZ ANN 7");
    trainer.stopSession();

    History onDisk(path);
    const auto sessions = onDisk.sessions({});
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].ending, SessionEnding::Stopped);
    ASSERT_EQ(onDisk.qsos({}).size(), 1u);
    EXPECT_EQ(onDisk.qsos({})[0].typed.call, "W2XYZ");
}

TEST_F(PracticeHistoryTest, anImportedArrlLogKeepsTheReportAsTheCallerSentIt)
{
    trainer.state().contest = Contest::ArrlDxCw;
    trainer.state().contestName = arrlContestName;
    // Two callers, each sending 5NN; the first is typed with 599 instead.
    trainer.state().callerMessages = {"<D,DL1ABC,5NN,100,600,25,200,>", "<D,F5XYZ,5NN,500,700,28,180,>"};
    startSession(10);
    work("DL1ABC 599 100");
    work("F5XYZ 5NN 500");
    trainer.stopSession();
    const std::string logPath = folder.file("QX0Z-2026-12-15-1405.log");
    writeLines(logPath, trainer.state().sessionLog);

    History fresh(folder.file("fresh.sqlite"));
    ASSERT_EQ(importSavedLogs(fresh, {logPath}).sessionsAdded, 1);
    const auto live = history().qsos({});
    const auto imported = fresh.qsos({});
    ASSERT_EQ(live.size(), 2u);
    ASSERT_EQ(imported.size(), 2u);
    for (std::size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        // The report is kept as the caller sent it, 5NN, even where 599 was typed, both live and
        // after the import.
        EXPECT_EQ(live[i].sent.exchange1, "5NN");
        EXPECT_EQ(imported[i].sent, live[i].sent);
        EXPECT_EQ(imported[i].perfect(), live[i].perfect());
    }
}

TEST_F(PracticeHistoryTest, theWeakSpotPoolBecomesTheCallersOfTheNextSession)
{
    startSession(10);
    work("K1ABS BOB 12");
    const std::string pool = folder.file("WeakSpotsPool.txt");
    // weakSpotPool takes up to 100 entries for this contest from the history, here the QSO with
    // the mistyped call.
    writeLines(pool, weakSpotPool(history(), "Vexil ZPT", {}, 100));
    // Not while a session runs: its callers stay.
    EXPECT_FALSE(trainer.practiseWeakSpots(pool));
    EXPECT_EQ(promptTexts().size(), 1u);
    trainer.stopSession();

    EXPECT_TRUE(trainer.practiseWeakSpots(pool));
    // Once accepted, the pool file becomes the callers source. Its single entry is loaded with the
    // call that was sent, not the one typed.
    EXPECT_EQ(trainer.paths()[PathEntry::CallersSourceData], pool);
    ASSERT_EQ(trainer.state().callersToSend.size(), 1u);
    EXPECT_EQ(trainer.state().callersToSend[0].rfind("<D,K1ABC,BOB,12,0,25,", 0), 0u)
        << trainer.state().callersToSend[0];
    EXPECT_EQ(trainer.state().callerMessages.size(), 1u);
}

// The log of one session, and the same log cut before its closing lines.
struct OneSessionInTwoFiles : PracticeHistoryTest {
    std::string full;
    std::string cut;
    void SetUp() override
    {
        startSession(10);
        work("K1ABC BOB 12");
        work("W2XYZ ANN 7");
        work("G3AAA TOM 99");
        tick(60);
        trainer.stopSession();
        const auto& lines = trainer.state().sessionLog;
        full = folder.file("ZPT-Simulator-Logs/ZPT-Logs/QX0Z-2026-12-15-1405.log");
        cut = folder.file("ZPT-Simulator-Logs/ZPT-Logs/QX0Z-2026-12-15-1405-trunc.log");
        writeLines(full, lines);
        // The header and the first QSO: what a save made during the session holds.
        writeLines(cut, std::vector<std::string>(lines.begin(), lines.begin() + 3));
    }
};

TEST_F(OneSessionInTwoFiles, theMostCompleteFileIsTakenWhateverTheOrderAndTheConflictIsNamed)
{
    // Both orders must give the same result: the closed three-QSO file is taken, and the other is
    // counted as already in the history.
    for (const auto& order : {std::vector<std::string>{cut, full}, std::vector<std::string>{full, cut}}) {
        // A separate database for each order keeps the two runs independent.
        History fresh(folder.file(order[0] == cut ? "a.sqlite" : "b.sqlite"));
        const auto report = importSavedLogs(fresh, order);
        EXPECT_EQ(report.sessionsAdded, 1);
        EXPECT_EQ(report.qsosAdded, 3);
        EXPECT_EQ(report.alreadyInHistory, 1);
        EXPECT_EQ(fresh.qsoCount(), 3);
        const std::string text = report.text();
        EXPECT_NE(text.find("QX0Z-2026-12-15-1405.log (3 QSOs, closed) and QX0Z-2026-12-15-1405-trunc.log "
                            "(1 QSO, not closed) hold the same session"),
                  std::string::npos)
            << text;
        // Either file again adds nothing.
        EXPECT_EQ(importSavedLogs(fresh, {cut, full}).alreadyInHistory, 2);
        EXPECT_EQ(fresh.qsoCount(), 3);
    }
}

TEST_F(OneSessionInTwoFiles, aShorterImportIsReplacedByTheCompleteFileTakenLater)
{
    History fresh(folder.file("fresh.sqlite"));
    ASSERT_EQ(importSavedLogs(fresh, {cut}).qsosAdded, 1);
    // The cut file is already imported. Importing it again together with the full file replaces
    // that session instead of adding a second one.
    const auto report = importSavedLogs(fresh, {cut, full});
    EXPECT_EQ(report.sessionsAdded, 0);
    EXPECT_EQ(report.sessionsReplaced, 1);
    EXPECT_NE(report.text().find("QX0Z-2026-12-15-1405.log (3 QSOs, closed) replaces the shorter import of the same "
                                 "session from QX0Z-2026-12-15-1405-trunc.log (1 QSO, not closed)"),
              std::string::npos)
        << report.text();
    const auto sessions = fresh.sessions({});
    ASSERT_EQ(sessions.size(), 1u);
    // importedFrom now names the complete file, and ending comes from its closing lines.
    EXPECT_EQ(sessions[0].importedFrom, full);
    EXPECT_EQ(sessions[0].ending, SessionEnding::Stopped);
    EXPECT_EQ(fresh.qsoCount(), 3);

    // The complete import is never replaced by the shorter one.
    const auto again = importSavedLogs(fresh, {cut, full});
    EXPECT_EQ(again.sessionsReplaced, 0);
    EXPECT_EQ(fresh.qsoCount(), 3);
}

} // namespace
} // namespace zpt
