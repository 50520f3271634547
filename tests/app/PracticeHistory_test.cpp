#include <gtest/gtest.h>

#include "app/TrainerFixture.h"
#include "core/TextFile.h"
#include "session/History.h"
#include "session/LogImport.h"
#include "session/SessionLog.h"

namespace zpt {
namespace {

// Sessions worked through the trainer's keys, recorded into the history in the
// program folder's log folder.
struct PracticeHistoryTest : test::TrainerFixture {
    History& history()
    {
        History* h = trainer.practice().history();
        EXPECT_NE(h, nullptr);
        return *h;
    }

    // The first QSO of a session begins with F1; F3 logs a QSO and sends the next caller.
    void work(const std::string& entry, int callRequests = 0, int agains = 0)
    {
        if (world.view.rows.empty())
            trainer.flow().keyF1();
        for (int i = 0; i < callRequests; ++i)
            trainer.flow().keyF5();
        for (int i = 0; i < agains; ++i)
            trainer.flow().keyF8();
        world.view.entry = entry;
        trainer.flow().keyF3();
    }

    void tick(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            trainer.sessionTick();
    }
};

TEST_F(PracticeHistoryTest, eachJudgedQsoIsRecordedWithWhatWasSentTypedAndAsked)
{
    startSession(10);
    work("k1abc bob 12", 1, 2);
    tick(60);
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
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 0   Points: 0   Rate: 0/h (last 10 min), 0/h (session)   Perfect: 0.00%");
    tick(30);
    work("K1ABC BOB 12");
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 1   Points: 3   Rate: 60/h (last 10 min), 60/h (session)   Perfect: 100.00%");
    tick(90);
    work("W2XYZ ANN 8");
    EXPECT_EQ(world.view.liveScore,
              "QSOs: 2   Points: 5   Rate: 60/h (last 10 min), 60/h (session)   Perfect: 50.00%");
}

TEST_F(PracticeHistoryTest, theSessionIsRecordedFromStartToHowItEnded)
{
    folder.write("ImportMembersRestart.rst", "SAVE_IMPORT_TO=/tmp/pool.txt\r\nNUM_CALLERS=20\r\n"
                                             "CALLERS_MIN_SPEED=20\r\nCALLERS_MAX_SPEED=30\r\n");
    startSession(2);
    work("K1ABC BOB 12", 0, 1);
    tick(30);
    trainer.stopSession();

    startSession(1);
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
    folder.write("ZPT-Simulator-Logs/" + std::string(historyFileName), std::string(3000, '#'));
    trainer.state().openEnded = false;
    trainer.state().sessionMinutes = 5;
    trainer.startSession();

    const auto texts = promptTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(path + " was damaged"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(path + ".damaged"), std::string::npos) << texts[0];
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
    writeLines(logPath, trainer.state().sessionLog);
    const auto live = history().qsos({});

    // The same session, already recorded live, is not taken twice.
    const auto again = importSavedLogs(history(), savedLogFiles(trainer.paths()));
    EXPECT_EQ(again.sessionsAdded, 0);
    EXPECT_EQ(again.alreadyInHistory, 1);

    History fresh(folder.file("fresh.sqlite"));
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
    EXPECT_EQ(sessions[0].totals.callersSent, liveTotals.callersSent);
    EXPECT_EQ(sessions[0].totals.totalPoints, liveTotals.totalPoints);
    EXPECT_EQ(sessions[0].totals.callRequests, 1);
    EXPECT_EQ(sessions[0].totals.agnRequests, 1);
    EXPECT_EQ(sessions[0].ending, SessionEnding::Stopped);

    // The same file again, under another name too, adds nothing.
    folder.write("copy.log", readWholeFile(logPath));
    const auto twice = importSavedLogs(fresh, {logPath, folder.file("copy.log")});
    EXPECT_EQ(twice.sessionsAdded, 0);
    EXPECT_EQ(twice.alreadyInHistory, 2);
    EXPECT_EQ(fresh.qsoCount(), 2);
}

} // namespace
} // namespace zpt
