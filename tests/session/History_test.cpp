/*
 * Tests History, the SQLite store of practice sessions and their QSOs, through its public calls:
 * records written by one opening read back in a fresh one, revisions update a row, filters select
 * by contest and date, and each session allows one row per sequence. Further tests cover upgrading
 * a first-schema file, refusing a newer one, moving damaged files aside, keeping every committed
 * QSO when a forked writer is killed, rebuilding sessions a killed program never ended, noticing a
 * replaced file and opening read-only. aSession and aQso give the tests a common baseline record.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "core/TextFile.h"
#include "fakes/TempFolder.h"
#include "session/History.h"
#include "session/Sqlite.h"

namespace zpt {
namespace {

// Leaves ended, ending, secondsRun and totals unset, so they come only from endSession or from the
// repair at the next opening.
SessionRecord aSession(const std::string& contest, DateTime started)
{
    SessionRecord s;
    s.contest = contest;
    s.started = started;
    s.minutesConfigured = 10;
    s.prefillBonus = true;
    s.pool = {"/p/CallersSourceData.txt", "/p/members.csv", 56, 200, 18, 30, 40, 90};
    return s;
}

// The typed call lacks the /P, the typed number is 128 against 123, and only exchange1Right is
// set, so the QSO is not perfect and scores 1 point.
QsoRecord aQso(std::int64_t sessionId, std::int32_t sequence, DateTime logged)
{
    QsoRecord q;
    q.sessionId = sessionId;
    q.sequence = sequence;
    q.logged = logged;
    q.sent = {"K1ABC/P", "BOB", "123"};
    q.pitch = 640;
    q.speed = 24;
    q.level = 70;
    q.typed = {"K1ABC", "BOB", "128"};
    q.exchange1Right = true;
    q.points = 1;
    // Four request counts; the repair test reads the first as call requests and the migration test
    // reads the last as again.
    q.requests = {1, 0, 2, 1};
    q.firstSoundToLoggedMs = 8450;
    return q;
}

// The writing History lives only in the inner block, so everything checked below comes back from
// the file through a second opening.
TEST(History, keepsSessionsAndQsosAsWrittenAcrossOpenings)
{
    test::TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    SessionRecord session = aSession("Vexil ZPT", 46000.5);
    QsoRecord first = aQso(0, 0, 46000.501);
    QsoRecord second = aQso(0, 1, 46000.502);
    second.typed = second.sent;
    second.callRight = second.exchange2Right = true;
    second.points = 3;
    second.bonus = true;
    // Emptied so the reading can show that a missing time survives as empty rather than as zero.
    second.firstSoundToLoggedMs.reset();
    {
        History history(path);
        session.id = history.beginSession(session);
        first.sessionId = second.sessionId = session.id;
        history.addQso(first);
        history.addQso(second);
        session.ended = 46000.51;
        session.ending = SessionEnding::RanOut;
        session.secondsRun = 600;
        session.totals.callersSent = 3;
        session.totals.perfectQsos = 1;
        session.totals.pitchMinimum = 640;
        session.totals.agnRequests = 1;
        history.endSession(session);
    }
    History history(path);
    const auto sessions = history.sessions({});
    ASSERT_EQ(sessions.size(), 1u);
    const SessionRecord& s = sessions[0];
    EXPECT_EQ(s.contest, "Vexil ZPT");
    EXPECT_DOUBLE_EQ(s.started, 46000.5);
    ASSERT_TRUE(s.ended);
    EXPECT_DOUBLE_EQ(*s.ended, 46000.51);
    EXPECT_EQ(s.ending, SessionEnding::RanOut);
    EXPECT_EQ(s.secondsRun, 600);
    EXPECT_EQ(s.minutesConfigured, 10u);
    EXPECT_TRUE(s.prefillBonus);
    EXPECT_EQ(s.pool.sourceFile, "/p/members.csv");
    EXPECT_EQ(s.pool.maxVolume, 90);
    EXPECT_EQ(s.totals.callersSent, 3);
    EXPECT_EQ(s.totals.pitchMinimum, 640u);
    EXPECT_EQ(s.totals.agnRequests, 1);

    const auto qsos = history.qsos({});
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(qsos[0].sent, first.sent);
    EXPECT_EQ(qsos[0].typed, first.typed);
    EXPECT_EQ(qsos[0].requests, first.requests);
    EXPECT_EQ(qsos[0].firstSoundToLoggedMs, 8450);
    EXPECT_FALSE(qsos[0].callRight);
    EXPECT_TRUE(qsos[0].exchange1Right);
    EXPECT_EQ(qsos[0].points, 1);
    EXPECT_EQ(qsos[0].speed, 24);
    EXPECT_TRUE(qsos[1].perfect());
    EXPECT_TRUE(qsos[1].bonus);
    EXPECT_FALSE(qsos[1].firstSoundToLoggedMs);
    EXPECT_FALSE(qsos[1].revised);
}

// Revisions of sequence 1 replace each other and the last wins; sequence 7 has no row, so
// reviseQso returns false. The typed call and the points stay as judged.
TEST(History, aRevisionUpdatesItsRowAndKeepsWhatWasJudged)
{
    test::TempFolder folder;
    History history(folder.file("h.sqlite"));
    const auto id = history.beginSession(aSession("Vexil ZPT", 46000.5));
    history.addQso(aQso(id, 0, 46000.501));
    history.addQso(aQso(id, 1, 46000.502));

    EXPECT_TRUE(history.reviseQso(id, 1, {"K1ABC/P", "BOB", "123"}));
    EXPECT_TRUE(history.reviseQso(id, 1, {"K1ABC/P", "BOBBY", "123"}));
    EXPECT_FALSE(history.reviseQso(id, 7, {"W1AW", "", ""}));

    const auto qsos = history.qsos({});
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_FALSE(qsos[0].revised);
    ASSERT_TRUE(qsos[1].revised);
    EXPECT_EQ(qsos[1].revised->exchange1, "BOBBY");
    EXPECT_EQ(qsos[1].typed.call, "K1ABC");
    EXPECT_EQ(qsos[1].points, 1);
}

TEST(History, filtersByContestAndDateRange)
{
    test::TempFolder folder;
    History history(folder.file("h.sqlite"));
    const auto club = history.beginSession(aSession("Vexil ZPT", 46000.5));
    const auto arrl = history.beginSession(aSession("ARRL DX CW", 46002.5));
    history.addQso(aQso(club, 0, 46000.6));
    history.addQso(aQso(club, 1, 46001.6));
    history.addQso(aQso(arrl, 0, 46002.6));

    // Filters are {contest, from, to}, and an empty contest or bound matches any. From 46001.0
    // keeps the QSOs logged at 46001.6 and 46002.6; Vexil between 46001.0 and 46002.0 keeps only
    // 46001.6.
    EXPECT_EQ(history.qsos({"ARRL DX CW", {}, {}}).size(), 1u);
    EXPECT_EQ(history.qsos({"", 46001.0, {}}).size(), 2u);
    EXPECT_EQ(history.qsos({"Vexil ZPT", 46001.0, 46002.0}).size(), 1u);
    // Only the Vexil session started before 46001.0.
    EXPECT_EQ(history.sessions({"", {}, 46001.0}).size(), 1u);
    // Expected in alphabetical order, not in the order the sessions were begun.
    EXPECT_EQ(history.contests(), (std::vector<std::string>{"ARRL DX CW", "Vexil ZPT"}));
    EXPECT_EQ(history.qsoCount(), 3);
}

TEST(History, oneSequenceNumberPerSessionOnly)
{
    test::TempFolder folder;
    History history(folder.file("h.sqlite"));
    const auto id = history.beginSession(aSession("Vexil ZPT", 46000.5));
    history.addQso(aQso(id, 0, 46000.6));
    // A second row with sequence 0 in the same session throws sql::Error, and the first row stays.
    EXPECT_THROW(history.addQso(aQso(id, 0, 46000.7)), sql::Error);
    EXPECT_EQ(history.qsoCount(), 1);
}

// The first schema as the first version of the program wrote it.
void writeVersion1(const std::string& path)
{
    // The one QSO has typed exchange2 1000 against sent KW yet all three right flags set, which
    // lets the test below show that perfect() follows the stored flags; its again count is 1 and
    // its first-sound time NULL.
    sql::Database db(path);
    db.execute(R"(
CREATE TABLE sessions (id INTEGER PRIMARY KEY, contest TEXT NOT NULL, started REAL NOT NULL, ended REAL,
    ending INTEGER NOT NULL DEFAULT 0, seconds_run INTEGER NOT NULL DEFAULT 0,
    minutes_configured INTEGER NOT NULL DEFAULT 0, open_ended INTEGER NOT NULL DEFAULT 0,
    prefill_bonus INTEGER NOT NULL DEFAULT 0, pool_file TEXT, source_file TEXT, pool_size INTEGER,
    pitch_limit INTEGER, min_speed INTEGER, max_speed INTEGER, min_volume INTEGER, max_volume INTEGER,
    callers_sent INTEGER, perfect_qsos INTEGER, total_points INTEGER, bonus_count INTEGER, correct_calls INTEGER,
    correct_names INTEGER, correct_numbers INTEGER, speed_maximum INTEGER, speed_total INTEGER,
    pitch_maximum INTEGER, pitch_minimum INTEGER, pitch_total INTEGER, volume_maximum INTEGER,
    volume_minimum INTEGER, volume_total INTEGER, call_requests INTEGER, name_requests INTEGER,
    number_requests INTEGER, again_requests INTEGER);
CREATE INDEX sessions_started ON sessions(started);
CREATE TABLE qsos (id INTEGER PRIMARY KEY, session_id INTEGER NOT NULL REFERENCES sessions(id),
    sequence INTEGER NOT NULL, logged REAL NOT NULL, sent_call TEXT NOT NULL, sent_exchange1 TEXT NOT NULL,
    sent_exchange2 TEXT NOT NULL, pitch INTEGER NOT NULL, speed INTEGER NOT NULL, level INTEGER NOT NULL,
    typed_call TEXT NOT NULL, typed_exchange1 TEXT NOT NULL, typed_exchange2 TEXT NOT NULL,
    call_right INTEGER NOT NULL, exchange1_right INTEGER NOT NULL, exchange2_right INTEGER NOT NULL,
    points INTEGER NOT NULL, bonus INTEGER NOT NULL, call_requests INTEGER, name_requests INTEGER,
    number_requests INTEGER, again_requests INTEGER, first_sound_ms INTEGER, UNIQUE (session_id, sequence));
CREATE INDEX qsos_logged ON qsos(logged);
INSERT INTO sessions (id, contest, started, ending, callers_sent) VALUES (1, 'ARRL DX CW', 45000.25, 1, 4);
INSERT INTO qsos VALUES (1, 1, 0, 45000.26, 'DL1ABC', '599', 'KW', 600, 28, 55, 'DL1ABC', '599', '1000',
    1, 1, 1, 3, 0, 0, 0, 0, 1, NULL);
PRAGMA user_version = 1;
)");
}

// Opening the old file upgrades it in place: the old records still read back, reviseQso and
// hasImported work on it, and afterwards user_version equals History::schemaVersion.
TEST(History, bringsAnOlderSchemaUpToDateKeepingItsRecords)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    writeVersion1(path);
    {
        History history(path);
        const auto qsos = history.qsos({});
        ASSERT_EQ(qsos.size(), 1u);
        EXPECT_EQ(qsos[0].sent.exchange2, "KW");
        EXPECT_TRUE(qsos[0].perfect());
        EXPECT_EQ(qsos[0].requests.again, 1);
        EXPECT_TRUE(history.reviseQso(1, 0, {"DL1ABC", "599", "100"}));
        EXPECT_FALSE(history.hasImported("key"));
        EXPECT_EQ(history.sessions({})[0].totals.callersSent, 4);
    }
    // Read through a plain connection after History has closed, so the version seen is the one
    // stored in the file.
    sql::Database db(path);
    auto version = db.prepare("PRAGMA user_version");
    ASSERT_TRUE(version.step());
    EXPECT_EQ(version.integer(0), History::schemaVersion);
}

TEST(History, refusesAFileOfANewerProgramAndLeavesItAlone)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    {
        sql::Database db(path);
        db.execute("CREATE TABLE future (x); PRAGMA user_version = 99;");
    }
    // user_version 99 is above what History knows, so openOrReplace gives no history, a message
    // saying newer version, and no .damaged copy.
    const auto opened = History::openOrReplace(path);
    EXPECT_FALSE(opened.history);
    EXPECT_NE(opened.message.find("newer version"), std::string::npos) << opened.message;
    EXPECT_FALSE(fileExists(path + ".damaged"));
}

TEST(History, aDamagedFileIsMovedAsideAndANewOneStarted)
{
    // The second case brings no bytes; its file is built below from a real database.
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"not a database at all", std::string(5000, 'x')},
        {"a database whose pages were overwritten", ""},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        test::TempFolder folder;
        const std::string path = folder.file("h.sqlite");
        if (bytes.empty()) {
            {
                History history(path);
                const auto id = history.beginSession(aSession("Vexil ZPT", 46000.5));
                for (int i = 0; i < 200; ++i)
                    history.addQso(aQso(id, i, 46000.6));
                // TRUNCATE checkpoints the write-ahead log into the main file and empties it, so
                // the rows sit in the bytes spoiled below and not in the -wal file.
                history.database().execute("PRAGMA wal_checkpoint(TRUNCATE)");
            }
            // Keep the header, spoil the schema and the pages after it.
            std::string file = readWholeFile(path);
            // Bytes from offset 100 on are overwritten; the first 100 are the SQLite file header,
            // which stays intact, so the file still looks like a database.
            for (std::size_t i = 100; i < file.size(); ++i)
                file[i] = static_cast<char>(i * 7);
            folder.write("h.sqlite", file);
        } else {
            folder.write("h.sqlite", bytes);
        }
        // Taken before openOrReplace so the moved-aside copy can be compared byte for byte.
        const std::string damagedBytes = readWholeFile(path);

        const auto opened = History::openOrReplace(path);
        ASSERT_TRUE(opened.history) << opened.message;
        // The replacement starts empty, and the message names both the damaged path and where it
        // went.
        EXPECT_EQ(opened.history->qsoCount(), 0);
        EXPECT_NE(opened.message.find(path + " was damaged"), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(path + ".damaged"), std::string::npos) << opened.message;
        EXPECT_EQ(readWholeFile(path + ".damaged"), damagedBytes);
    }
}

// An existing .damaged file is left as it is, and the new damaged file goes to .damaged-2.
TEST(History, aSecondDamagedFileDoesNotReplaceTheFirstOneMovedAside)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    folder.write("h.sqlite.damaged", "first");
    folder.write("h.sqlite", std::string(4096, 'y'));
    const auto opened = History::openOrReplace(path);
    ASSERT_TRUE(opened.history);
    EXPECT_EQ(readWholeFile(path + ".damaged"), "first");
    EXPECT_EQ(readWholeFile(path + ".damaged-2"), std::string(4096, 'y'));
}

// A child writes QSOs one by one and tells each commit through a pipe; it is
// killed at a random moment. Every QSO it reported must be in the file.
TEST(History, aKillDuringWritesLosesNoCommittedQso)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    std::int64_t sessionId = 0;
    {
        History history(path);
        sessionId = history.beginSession(aSession("Vexil ZPT", 46000.5));
    }
    // A fresh seed each run, shown on failure through SCOPED_TRACE so that a failing run can be
    // repeated with it.
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::int32_t nextSequence = 0;
    for (int round = 0; round < 12; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::int32_t firstOfRound = nextSequence;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, _exit leaves without running the parent's destructors or test code; exit
        // codes 1 and 2 mean the writer failed, which the WIFSIGNALED check then reports.
        if (child == 0) {
            ::close(fds[0]);
            try {
                History history(path);
                for (std::int32_t i = firstOfRound;; ++i) {
                    history.addQso(aQso(sessionId, i, 46000.6));
                    // Each sequence reaches the pipe only after addQso has returned, so a reported
                    // number claims a committed row.
                    if (::write(fds[1], &i, sizeof i) != sizeof i)
                        ::_exit(2);
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        ::close(fds[1]);
        // The parent closed its write end above, so reads return 0 once the child is dead;
        // reported starts one below the round's first sequence, meaning nothing reported yet.
        std::int32_t reported = firstOfRound - 1;
        // Takes 0 to 39 reports, then busy-waits up to 2 ms, so the kill lands at varied points of
        // a write.
        const int readsFirst = static_cast<int>(random() % 40);
        for (int i = 0; i < readsFirst; ++i)
            if (::read(fds[0], &reported, sizeof reported) != sizeof reported)
                break;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 2000);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;
        // Whatever it reported before it died is committed.
        std::int32_t value = 0;
        // Drains the reports still in the pipe; the last one read is the highest committed
        // sequence.
        while (::read(fds[0], &value, sizeof value) == sizeof value)
            reported = value;
        ::close(fds[0]);

        History history(path);
        std::set<std::int32_t> held;
        for (const QsoRecord& q : history.qsos({}))
            held.insert(q.sequence);
        // Checks every sequence from 0, so rows from earlier rounds must also still be there.
        for (std::int32_t i = 0; i <= reported; ++i)
            ASSERT_TRUE(held.count(i)) << "QSO " << i << " was reported committed but is missing (round " << round << ")";
        // At most the QSO being written when the kill came is there unreported.
        EXPECT_LE(held.empty() ? 0 : *held.rbegin(), reported + 1);
        // Starts after the highest kept sequence rather than at reported + 1, since an unreported
        // row may exist and reusing its sequence would throw on the unique check.
        nextSequence = held.empty() ? 0 : *held.rbegin() + 1;
    }
}

} // namespace
} // namespace zpt

namespace zpt {
namespace {

// The killed session's QSOs are logged 60, 150 and 300 seconds after its start, as fractions of a
// day; the repair takes its end from the last, giving 300 seconds run. Its totals come from the
// rows: 3 callers, 1 perfect QSO, 3 + 1 + 1 = 5 points, 3 correct names since every aQso has
// exchange1Right, and 3 call requests at 1 each.
TEST(History, aSessionAKilledProgramNeverEndedGetsItsTimeAndTotalsFromItsQsosAtTheNextOpening)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    const DateTime started = 46000.5;
    std::int64_t killed = 0;
    std::int64_t ended = 0;
    {
        History history(path);
        killed = history.beginSession(aSession("Vexil ZPT", started));
        QsoRecord perfect = aQso(killed, 0, started + 60 / 86400.0);
        perfect.typed = perfect.sent;
        perfect.callRight = perfect.exchange1Right = perfect.exchange2Right = true;
        perfect.points = 3;
        history.addQso(perfect);
        history.addQso(aQso(killed, 1, started + 150 / 86400.0));
        history.addQso(aQso(killed, 2, started + 300 / 86400.0));
        // One stopped properly, which keeps its own figures.
        SessionRecord other = aSession("Vexil ZPT", started + 1);
        other.id = ended = history.beginSession(other);
        history.addQso(aQso(ended, 0, started + 1 + 10 / 86400.0));
        other.ended = started + 1 + 600 / 86400.0;
        other.secondsRun = 600;
        other.ending = SessionEnding::Stopped;
        history.endSession(other);
    }
    History history(path);
    const auto sessions = history.sessions({});
    ASSERT_EQ(sessions.size(), 2u);
    const SessionRecord& repaired = sessions[0];
    EXPECT_EQ(repaired.id, killed);
    EXPECT_EQ(repaired.ending, SessionEnding::Unfinished);
    EXPECT_EQ(repaired.secondsRun, 300);
    ASSERT_TRUE(repaired.ended);
    EXPECT_NEAR(*repaired.ended, started + 300 / 86400.0, 1e-9);
    EXPECT_EQ(repaired.totals.callersSent, 3);
    EXPECT_EQ(repaired.totals.perfectQsos, 1);
    EXPECT_EQ(repaired.totals.totalPoints, 5);
    EXPECT_EQ(repaired.totals.correctNames, 3);
    EXPECT_EQ(repaired.totals.callRequests, 3);
    EXPECT_EQ(sessions[1].secondsRun, 600);
    // The properly ended session keeps the totals endSession stored, which were left at zero,
    // instead of figures rebuilt from its QSO.
    EXPECT_EQ(sessions[1].totals.totalPoints, 0);
    // The repair already ran at opening, so a second pass finds nothing to repair.
    EXPECT_EQ(history.repairUnfinishedSessions(), 0);
}

// stillAtPath turns false both when another file is renamed over the path and when the path is
// unlinked.
TEST(History, noticesWhenItsPathNoLongerNamesTheOpenFile)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    History history(path);
    EXPECT_TRUE(history.stillAtPath());
    // Replaced by another file under the same name: a restored backup, a copy.
    {
        History other(folder.file("other.sqlite"));
    }
    ASSERT_EQ(std::rename(folder.file("other.sqlite").c_str(), path.c_str()), 0);
    EXPECT_FALSE(history.stillAtPath());

    History second(folder.file("second.sqlite"));
    ASSERT_EQ(::unlink(second.path().c_str()), 0);
    EXPECT_FALSE(second.stillAtPath());
}

// A read-only opening leaves the file's bytes unchanged and throws sql::Error on a write; for a
// missing path it returns nullptr without creating the file.
TEST(History, aReadOnlyOpeningReadsTheRecordsAndWritesNothing)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    {
        History history(path);
        const auto id = history.beginSession(aSession("Vexil ZPT", 46000.5));
        history.addQso(aQso(id, 0, 46000.501));
    }
    const std::string before = readWholeFile(path);
    auto reader = History::openReadOnly(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->readOnly());
    EXPECT_EQ(reader->qsos({}).size(), 1u);
    EXPECT_THROW(reader->beginSession(aSession("Vexil ZPT", 46001.5)), sql::Error);
    reader.reset();
    EXPECT_EQ(readWholeFile(path), before);

    EXPECT_EQ(History::openReadOnly(folder.file("missing.sqlite")), nullptr);
    EXPECT_FALSE(fileExists(folder.file("missing.sqlite")));
}

} // namespace
} // namespace zpt
