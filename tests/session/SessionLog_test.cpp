/*
 * Tests how a training session's log is closed, saved and offered for saving. Each test fills a
 * MainState's counters and log lines. It then calls closeSessionLog, which appends the stopped
 * line, a scoring summary and, when the import's settings exist, a pool block. The result is
 * compared with a fixture text, and again with what saveSessionLog writes through the fake save
 * dialog. JudgedSession builds the same logs by judging QSOs instead of setting counters. Further
 * tests cover the proposed file name and folder, cancelled and failed saves, and the save
 * questions asked on exit and on closing.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/PathCatalogue.h"
#include "engine/Judge.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "session/SessionLog.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// Builds a time on 2026-12-15, the day every fixture line carries. The log prints only hours and
// minutes, so utcAt(14, 7, 42) shows as 1407.
DateTime utcAt(int hour, int minute, int second = 0) { return encodeDateTime({2026, 12, 15, hour, minute, second, 0}); }

// Sets a file's last-write time to a local wall-clock time.
void touchLocal(const std::string& path, int year, int month, int day, int hour, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 lets mktime work out daylight saving for the date itself, so the stamp lands on the given
    // wall-clock time in any season.
    local.tm_isdst = -1;
    // Access and modification times get the same instant. The first test expects the pool block to
    // show this local time, 2026-12-14 09:30, as the pool's creation date.
    const timespec when[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, 0), 0);
}

// Each test gets its own temp folder and a PathCatalogue rooted there, so settings and saved logs
// land inside it. world supplies the fake dialogs, prompts and clock that the save functions take.
struct SessionLogFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    PathCatalogue paths{folder.path()};
    MainState state;

    // The import's settings as the import writes them, numbers in odd shapes.
    void writeImportSettings(const std::string& poolFile)
    {
        // NUM_CALLERS "0250" and CALLERS_MAX_SPEED "35 wpm" must show as 250 and 35 in the pool
        // block. The reader therefore has to get past the leading zero and stop at the unit text.
        writeSettingsFile(paths[PathEntry::ImportMembersRestart],
                          {{"MEMBERS_SOURCE", "/home/op/members.csv"},
                           {"SAVE_IMPORT_TO", poolFile},
                           {"NUM_CALLERS", "0250"},
                           {"CALLERS_PITCH_LIMIT", "300"},
                           {"CALLERS_MIN_SPEED", "20"},
                           {"CALLERS_MAX_SPEED", "35 wpm"},
                           {"CALLERS_MIN_VOLUME", "40"},
                           {"CALLERS_MAX_VOLUME", "90"},
                           {"RANDOM_ORDER", "YES"}});
    }

    // Splits a fixture text into lines and puts the temp folder's path in place of every {FOLDER},
    // since the expected pool file path depends on where the folder was made.
    std::vector<std::string> fixture(const std::string& text) const
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            // With no '\n' left, find gives npos, substr takes the rest and start jumps to the
            // end. So "a\nb" gives {"a", "b"}, and a final '\n' adds no empty line.
            const std::size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            // 8 is the length of {FOLDER}; the search restarts from the front after each
            // replacement.
            for (std::size_t at; (at = line.find("{FOLDER}")) != std::string::npos;)
                line.replace(at, 8, folder.path());
            lines.push_back(line);
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    // Plays the session as far as its stop: what came before the stopped line.
    void logUntilStop(const std::vector<std::string>& expected)
    {
        for (const auto& line : expected) {
            // rfind at position 0 is a starts-with test. The stopped line and everything after it
            // are left for closeSessionLog to produce.
            if (line.rfind("Session stopped at: ", 0) == 0)
                return;
            state.sessionLog.push_back(line);
        }
    }

    // Saves through the save dialog and reads the file back.
    std::vector<std::string> saveAndReadBack()
    {
        // The fake dialog hands back this path as the user's chosen file.
        world.dialogs.saveResult = folder.file("saved.log");
        EXPECT_EQ(saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Saved);
        return readLines(folder.file("saved.log"));
    }

    void expectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
    {
        // ASSERT stops on a size mismatch, so the loop never indexes past the shorter vector.
        // Failures name lines counted from 1.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
};

// Lines holding one space separate the summary's groups. With no correct QSO the untouched minima
// print as 2000 for both pitch and volume.
const char* const stoppedWithoutQsos = R"(Session of 10 minute duration started at: 2026-12-15 1405 for Vexil ZPT
---DATE----UTC--CALL----------NAME---------NUMBER---:CALL--------NAME-------NUMBER-------PTS--PITCH--SPEED--VOL%
Session stopped at: 2026-12-15 1407
 
Scoring summary:
  Available QSOs: 1
  Correct QSOs: 0
  Percent Correct QSOs: 0.00
 
  Hourly Rate: 0
 
  Total QSO Points: 0
 
  Correct Calls: 0
  Correct Names: 0
  Correct Numbers: 0
  Total Correct Elements: 0
  Percent Correct Elements: 0.00
 
  Top Speed on Correct QSOs: 0
  Avg Speed on Correct QSOs: 0
 
  Highest Pitch on Correct QSOs: 0
  Lowest Pitch on Correct QSOs: 2000
  Avg Pitch on Correct QSOs: 0
 
  Highest Volume on Correct QSOs: 0%
  Lowest Volume on Correct QSOs: 2000%
  Avg Volume on Correct QSOs: 0%
 
  Call Fill Requests: 0
  Name Fill Requests: 0
  Number Fill Requests: 0
  Uses of Again: 0
  Total Fill Requests including AGN: 0
 
Pool information: 
  Pool file: {FOLDER}/CallersSourceData.txt
  Pool created: 2026-12-14 09:30
  Source file: /home/op/members.csv
  Pool size: 250
  Pitch limit: 300
  Speed range: 20 - 35 WPM
  Volume range: 40 - 90 percent)";

TEST_F(SessionLogFixture, stoppedSessionWithoutQsosClosesWithSummaryAndPoolBlock)
{
    // One caller in the pool file, dated 2026-12-14 09:30 local time.
    folder.write("CallersSourceData.txt", "K1ABC,BOB,123\r\n");
    touchLocal(folder.file("CallersSourceData.txt"), 2026, 12, 14, 9, 30);
    writeImportSettings(folder.file("CallersSourceData.txt"));
    // A timed 10-minute session with one caller sent and none judged: Available QSOs is 1 and
    // every other count is 0.
    state.openEnded = false;
    state.sessionMinutes = 10;
    state.counters.callersSent = 1;
    const auto expected = fixture(stoppedWithoutQsos);
    logUntilStop(expected);

    // Stopped at 14:07:42, printed as 1407. 2 is the minutes run; the club test shows that a timed
    // session's hourly rate uses sessionMinutes instead.
    closeSessionLog(state, paths, utcAt(14, 7, 42), 2);

    expectSameLines(state.sessionLog, expected);
    // The saved file must hold exactly the lines kept in memory.
    expectSameLines(saveAndReadBack(), expected);
}

// A starred value is what the caller sent where the entry differed: W1XYZ sent 56 and 55 was
// typed. OK+BONUS marks a name matching the prefilled one.
const char* const clubWithBonusAndPause = R"(Session of 10 minute duration started at: 2026-12-15 1405 for Vexil ZPT
---DATE----UTC--CALL----------NAME---------NUMBER---:CALL--------NAME-------NUMBER-------PTS--PITCH--SPEED--VOL%
2026-12-15 1406 K1ABC         BOB           123     : OK          OK+BONUS    OK          3    650    28      70
2026-12-15 1408 W1XYZ         JIM           55      : OK          OK          56*         2    700    22      60
Session paused at: 2026-12-15 1409
Session resumed at: 2026-12-15 1411
2026-12-15 1413 N2QQ          ANN           7       : OK          OK          OK          3    720    25      55
Session stopped at: 2026-12-15 1415
 
Scoring summary:
  Available QSOs: 4
  Correct QSOs: 2
  Percent Correct QSOs: 50.00
 
  Hourly Rate: 12
 
  Total QSO Points: 8
  Bonus Names: 1
  Total Points (incl Bonus): 11 See note 4
 
  Correct Calls: 3
  Correct Names: 3
  Correct Numbers: 2
  Total Correct Elements: 8
  Percent Correct Elements: 66.67
 
  Top Speed on Correct QSOs: 28
  Avg Speed on Correct QSOs: 26
 
  Highest Pitch on Correct QSOs: 720
  Lowest Pitch on Correct QSOs: 650
  Avg Pitch on Correct QSOs: 685
 
  Highest Volume on Correct QSOs: 70%
  Lowest Volume on Correct QSOs: 55%
  Avg Volume on Correct QSOs: 62%
 
  Call Fill Requests: 1
  Name Fill Requests: 0
  Number Fill Requests: 1
  Uses of Again: 2
  Total Fill Requests including AGN: 4)";

TEST_F(SessionLogFixture, clubSessionWithBonusAndPauseWithoutImportSettingsHasNoPoolBlock)
{
    // No import settings are written here, so the summary ends at the fill requests with no pool
    // block.
    state.openEnded = false;
    state.sessionMinutes = 10;
    state.prefillBonus = true;
    state.unsavedQsos = true;
    // Derived lines: 2 of 4 QSOs is 50.00%. 3+3+2 = 8 of 4×3 elements is 66.67%. 2 QSOs over the
    // 10-minute session is 12 an hour. Averages drop the fraction: 53/2 gives 26 and 125/2 gives
    // 62. Fills 1+0+1+2 make 4.
    SessionCounters& c = state.counters;
    c.callersSent = 4;
    c.perfectQsos = 2;
    c.totalPoints = 8;
    c.correctCalls = 3;
    c.correctNames = 3;
    c.correctNumbers = 2;
    // One bonus adds the Bonus Names line and the total-with-bonus line: 8 points shown as 11,
    // with note 4.
    c.bonusCount = 1;
    c.speedMaximum = 28;
    c.speedTotal = 53;
    c.pitchMaximum = 720;
    c.pitchMinimum = 650;
    c.pitchTotal = 1370;
    c.volumeMaximum = 70;
    c.volumeMinimum = 55;
    c.volumeTotal = 125;
    c.callRequests = 1;
    c.numberRequests = 1;
    c.agnRequests = 2;
    const auto expected = fixture(clubWithBonusAndPause);
    logUntilStop(expected);

    // 8 minutes run: 1405 to 1415, less the pause from 1409 to 1411.
    closeSessionLog(state, paths, utcAt(14, 15, 5), 8);

    expectSameLines(state.sessionLog, expected);
    expectSameLines(saveAndReadBack(), expected);
}

// For ARRL DX CW the header reads RST and POWER, and the name counters print as Report. The pool
// file under gone/ is never written, so its created date prints as 1899-12-30 00:00.
const char* const arrlOpenEndedMissingPool = R"(Open-ended session started at: 2026-12-15 1405
---DATE----UTC--CALL----------RST----------POWER----:CALL--------RST--------POWER--------PTS--PITCH--SPEED--VOL%
2026-12-15 1408 DL1ABC        599           1000    : OK          OK          OK          3    600    30      80
Session paused at: 2026-12-15 1410
Session resumed at: 2026-12-15 1420
2026-12-15 1425 G4XYZ         599           100     : OK          OK          400*        2    810    35      45
Session stopped at: 2026-12-15 1435
 
Scoring summary:
  Available QSOs: 3
  Correct QSOs: 1
  Percent Correct QSOs: 33.33
 
  Hourly Rate: 3
 
  Total QSO Points: 5
 
  Correct Calls: 2
  Correct Report: 2
  Correct Numbers: 1
  Total Correct Elements: 5
  Percent Correct Elements: 55.56
 
  Top Speed on Correct QSOs: 30
  Avg Speed on Correct QSOs: 30
 
  Highest Pitch on Correct QSOs: 600
  Lowest Pitch on Correct QSOs: 600
  Avg Pitch on Correct QSOs: 600
 
  Highest Volume on Correct QSOs: 80%
  Lowest Volume on Correct QSOs: 80%
  Avg Volume on Correct QSOs: 80%
 
  Call Fill Requests: 0
  Report Fill Requests: 1
  Number Fill Requests: 0
  Uses of Again: 0
  Total Fill Requests including AGN: 1
 
Pool information: 
  Pool file: {FOLDER}/gone/ARRL-Pool.txt
  Pool created: 1899-12-30 00:00
  Source file: /home/op/members.csv
  Pool size: 250
  Pitch limit: 300
  Speed range: 20 - 35 WPM
  Volume range: 40 - 90 percent)";

TEST_F(SessionLogFixture, openEndedArrlSessionRatesByMinutesRunAndShowsMissingPoolAsZeroDate)
{
    writeImportSettings(folder.file("gone/ARRL-Pool.txt"));
    state.contest = Contest::ArrlDxCw;
    state.contestName = "ARRL DX CW";
    state.openEnded = true;
    state.sessionMinutes = 0;
    SessionCounters& c = state.counters;
    // Open-ended, so the rate uses the minutes run: 1 QSO × 60 / 20 = 3. 1 of 3 QSOs is 33.33% and
    // 5 of 9 elements is 55.56%. nameRequests prints as Report Fill Requests.
    c.callersSent = 3;
    c.perfectQsos = 1;
    c.totalPoints = 5;
    c.correctCalls = 2;
    c.correctNames = 2;
    c.correctNumbers = 1;
    c.speedMaximum = 30;
    c.speedTotal = 30;
    c.pitchMaximum = 600;
    c.pitchMinimum = 600;
    c.pitchTotal = 600;
    c.volumeMaximum = 80;
    c.volumeMinimum = 80;
    c.volumeTotal = 80;
    c.nameRequests = 1;
    const auto expected = fixture(arrlOpenEndedMissingPool);
    logUntilStop(expected);

    closeSessionLog(state, paths, utcAt(14, 35, 59), 20); // 30 minutes, 10 of them paused

    expectSameLines(state.sessionLog, expected);
    expectSameLines(saveAndReadBack(), expected);
}

// The same sessions played through judging: the logged lines and the counters
// the card reads come from the QSOs themselves.
struct JudgedSession : SessionLogFixture {
    // Loads the caller being sent into the profile and counts it as sent, so a caller who is never
    // judged still adds to Available QSOs.
    void caller(const char* call, const char* name, const char* number, const char* pitch, const char* speed,
                const char* volume, const char* prefilled = "")
    {
        OperatorProfile& p = state.profile;
        p.callerCall = call;
        p.callerName = name;
        p.callerNumber = number;
        p.callerPitch = pitch;
        p.callerSpeed = speed;
        p.callerVolume = volume;
        p.prefilledName = prefilled;
        ++state.counters.callersSent;
    }
    // Judges the typed entry at half past the given minute; the test stops if judgeQso returns
    // false.
    void judge(const std::string& entry, int hour, int minute)
    {
        ASSERT_TRUE(judgeQso(entry, state, state.profile, utcAt(hour, minute, 30)));
    }
    // Keeps only the fixture's start line and column header and zeroes the counters, so every
    // other line and count must come from judging and closing.
    void begin(const std::vector<std::string>& expected)
    {
        state.sessionLog = {expected[0], expected[1]};
        state.counters = SessionCounters{};
    }
};

TEST_F(JudgedSession, clubSessionWithBonusAndPauseMatchesItsFixture)
{
    const auto expected = fixture(clubWithBonusAndPause);
    state.openEnded = false;
    state.sessionMinutes = 10;
    state.prefillBonus = true;
    begin(expected);
    caller("K1ABC", "BOB", "123", "650", "28", "70", "BOB");
    // A lower-case entry still matches, and bob equal to the prefilled BOB earns the bonus.
    judge("k1abc bob 123", 14, 6);
    caller("W1XYZ", "JIM", "56", "700", "22", "60");
    // Fields are accepted in any order. The number typed as 55 against 56 sent is logged with 56
    // starred.
    judge("55 JIM W1XYZ", 14, 8);
    // Pause and resume lines are pushed by hand, as the fixture has them.
    state.sessionLog.push_back("Session paused at: 2026-12-15 1409");
    state.sessionLog.push_back("Session resumed at: 2026-12-15 1411");
    caller("N2QQ", "ANN", "7", "720", "25", "55");
    judge("N2QQ ANN 7", 14, 13);
    caller("K9ZZ", "SUE", "88", "600", "30", "50"); // sent, never worked
    // Fill and again counts are set by hand to match the fixture.
    state.counters.callRequests = 1;
    state.counters.numberRequests = 1;
    state.counters.agnRequests = 2;

    closeSessionLog(state, paths, utcAt(14, 15, 5), 8);

    expectSameLines(state.sessionLog, expected);
    // Closing leaves the log needing a save, and a successful save clears that.
    EXPECT_TRUE(logNeedsSaving(state));
    expectSameLines(saveAndReadBack(), expected);
    EXPECT_FALSE(logNeedsSaving(state));
}

TEST_F(JudgedSession, arrlOpenEndedSessionMatchesItsFixture)
{
    const auto expected = fixture(arrlOpenEndedMissingPool);
    writeImportSettings(folder.file("gone/ARRL-Pool.txt"));
    state.contest = Contest::ArrlDxCw;
    state.openEnded = true;
    begin(expected);
    caller("DL1ABC", "5NN", "KW", "600", "30", "80");
    // 5NN sent and 599 typed count as the same report, and KW as power 1000, which is how the
    // fixture logs them.
    judge("DL1ABC 599 KW", 14, 8);
    state.sessionLog.push_back("Session paused at: 2026-12-15 1410");
    state.sessionLog.push_back("Session resumed at: 2026-12-15 1420");
    caller("G4XYZ", "5NN", "400", "810", "35", "45");
    // With no report typed the line still logs 599 OK; power 100 against 400 sent is starred.
    judge("g4xyz 100", 14, 25);
    // Sent but never worked, making Available QSOs 3.
    caller("EA3AA", "5NN", "100", "700", "25", "60");
    state.counters.nameRequests = 1;

    closeSessionLog(state, paths, utcAt(14, 35, 59), 20); // 30 minutes, 10 of them paused

    expectSameLines(state.sessionLog, expected);
}

TEST_F(SessionLogFixture, savedLogIsExactlyTheLinesWithCrLfEnds)
{
    state.sessionLog = {"Open-ended session started at: 2026-12-15 1405", "caf\xe9 \xb0", ""};
    world.dialogs.saveResult = folder.file("exact.log");
    ASSERT_EQ(saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Saved);
    // Every line, the last and an empty one included, ends in CR LF, and bytes above 0x7F are
    // written unchanged.
    EXPECT_EQ(folder.read("exact.log"), "Open-ended session started at: 2026-12-15 1405\r\ncaf\xe9 \xb0\r\n\r\n");
}

TEST(SessionLogFileName, proposedNameIsCallAndLocalTimeAndStaysAFileName)
{
    const DateTime local = encodeDateTime({2017, 1, 7, 14, 5, 33, 0});
    struct Case {
        std::string call;
        const char* name;
    };
    // The name is the call, then the local date and hour-minute, with seconds dropped: 14:05:33
    // gives 1405. '/', tab, DEL and NUL each become '-', and an empty call leaves the name
    // starting with '-'.
    const Case cases[] = {
        {"K1ABC", "K1ABC-2017-01-07-1405.log"},
        {"", "-2017-01-07-1405.log"},
        {"K1ABC/P", "K1ABC-P-2017-01-07-1405.log"},
        {"W1AW/4/QRP", "W1AW-4-QRP-2017-01-07-1405.log"},
        {std::string("K1\tAB\x7f") + '\0' + "C", "K1-AB--C-2017-01-07-1405.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposedLogFileName(c.call, local), c.name) << c.call;
}

TEST_F(SessionLogFixture, saveOffersTheContestFolderAndTheLocalTimeName)
{
    state.profile.operatorCall = "K1ABC";
    // Neither call sets saveResult, so both saves are cancelled and only the dialogs are recorded.
    // UTC 14:05 at offset -5 gives local 0905. ArrlDxCw switches the folder from ZPT-Logs to
    // ARRL-DX-Logs.
    world.clock.utc = utcAt(14, 5);
    world.clock.localOffsetHours = -5;
    saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock);
    state.contest = Contest::ArrlDxCw;
    saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock);
    EXPECT_EQ(world.dialogs.opened,
              (std::vector<std::string>{"Save:" + folder.file("ZPT-Simulator-Logs/ZPT-Logs") + "|K1ABC-2026-12-15-0905.log",
                                        "Save:" + folder.file("ZPT-Simulator-Logs/ARRL-DX-Logs") +
                                            "|K1ABC-2026-12-15-0905.log"}));
}

TEST_F(SessionLogFixture, saveSetsTheFlagsAndCancelChangesNothing)
{
    state.sessionLog = {"line"};
    state.unsavedQsos = true;
    // With no path from the dialog the save is cancelled and neither flag moves.
    EXPECT_EQ(saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Cancelled);
    EXPECT_TRUE(state.unsavedQsos);
    EXPECT_FALSE(state.logSaved);

    world.dialogs.saveResult = folder.file("a.log");
    EXPECT_EQ(saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Saved);
    EXPECT_FALSE(state.unsavedQsos);
    EXPECT_TRUE(state.logSaved);
    // A successful save asks nothing.
    EXPECT_TRUE(world.prompts.asked.empty());
}

TEST_F(SessionLogFixture, failedSaveIsReportedKeepsTheFlagsAndWhatWasThere)
{
    folder.write("taken", "");
    ::mkdir(folder.file("folder.log").c_str(), 0755);
    folder.write("folder.log/inside", "kept");
    // Three ways to fail: the parent folder is missing, the target is a folder, or the parent is a
    // regular file.
    for (const std::string& target : {folder.file("missing/x.log"), folder.file("folder.log"),
                                      folder.file("taken/x.log")}) {
        // Flags and prompts are reset each round, since state and world are shared across the
        // loop.
        state.sessionLog = {"line"};
        state.unsavedQsos = true;
        state.logSaved = false;
        world.prompts.asked.clear();
        world.dialogs.saveResult = target;
        EXPECT_EQ(saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Failed)
            << target;
        EXPECT_TRUE(state.unsavedQsos) << target;
        EXPECT_FALSE(state.logSaved) << target;
        ASSERT_EQ(world.prompts.asked.size(), 1u) << target;
        EXPECT_EQ(world.prompts.asked[0].kind, "error");
        EXPECT_NE(world.prompts.asked[0].text.find(target), std::string::npos);
    }
    // The folder hit by the second target keeps its content.
    EXPECT_EQ(folder.read("folder.log/inside"), "kept");
}

// The questions in the order a user meets them, and what each answer leads to.
TEST_F(SessionLogFixture, closingQuestionsAskInOrderAndOnlyWhileQsosAreUnsaved)
{
    const test::AskedPrompt exitQuestion{"question", "Warning", "Do you want to save the current log?"};
    const test::AskedPrompt closeQuestion{"question", "Confirm closing", "Do you want to save the session log?"};
    struct Case {
        const char* name;
        bool unsaved, saved;
        std::deque<bool> answers;
        std::optional<std::string> saveTo;
        bool exitGoesOn, closes;
        std::vector<test::AskedPrompt> asked;
        bool savedAfter;
    };
    const std::string good = folder.file("ok.log");
    const std::string bad = folder.file("missing/x.log");
    // "already saved" has unsaved QSOs but logSaved set, and is asked nothing. A Yes whose dialog
    // is cancelled lets exit go on, and the close question follows. A failed save stops exit, so
    // closeQuery is not reached and closes goes unchecked.
    const Case cases[] = {
        {"nothing judged", false, false, {}, std::nullopt, true, true, {}, false},
        {"already saved", true, true, {}, std::nullopt, true, true, {}, true},
        {"No twice", true, false, {false, false}, std::nullopt, true, true, {exitQuestion, closeQuestion}, false},
        {"Yes and saved", true, false, {true}, good, true, true, {exitQuestion}, true},
        {"Yes then cancel, then No", true, false, {true, false}, std::nullopt, true, true,
         {exitQuestion, closeQuestion}, false},
        {"No then Yes at close", true, false, {false, true}, good, true, true, {exitQuestion, closeQuestion}, true},
        {"Yes and the save fails", true, false, {true}, bad, false, true, {exitQuestion}, false},
    };
    for (const auto& c : cases) {
        MainState s;
        s.unsavedQsos = c.unsaved;
        s.logSaved = c.saved;
        world.prompts.asked.clear();
        // Each case's answers and dialog result are loaded into the shared fakes.
        world.prompts.answers = c.answers;
        world.dialogs.saveResult = c.saveTo;

        const bool exitGoesOn = offerToSaveCurrentLog(s, paths, world.dialogs, world.prompts, world.clock);
        EXPECT_EQ(exitGoesOn, c.exitGoesOn) << c.name;
        if (exitGoesOn) {
            EXPECT_EQ(closeQuery(s, paths, world.dialogs, world.prompts, world.clock), c.closes) << c.name;
        }

        // Only questions are compared, so the error shown after a failed save does not count.
        std::vector<test::AskedPrompt> questions;
        for (const auto& a : world.prompts.asked)
            if (a.kind == "question")
                questions.push_back(a);
        ASSERT_EQ(questions.size(), c.asked.size()) << c.name;
        for (std::size_t i = 0; i < questions.size(); ++i) {
            EXPECT_EQ(questions[i].title, c.asked[i].title) << c.name;
            EXPECT_EQ(questions[i].text, c.asked[i].text) << c.name;
        }
        EXPECT_EQ(s.logSaved, c.savedAfter) << c.name;
    }
}

TEST_F(SessionLogFixture, failedSaveAtTheCloseQueryKeepsTheWindowOpen)
{
    state.unsavedQsos = true;
    world.prompts.answers = {true};
    world.dialogs.saveResult = folder.file("missing/x.log");
    // Yes at close followed by a failed save keeps the window open and the QSOs unsaved.
    EXPECT_FALSE(closeQuery(state, paths, world.dialogs, world.prompts, world.clock));
    EXPECT_TRUE(state.unsavedQsos);
}

TEST_F(SessionLogFixture, logSavedDuringTheSessionHoldsTheLinesSoFarAndAgainWholeAfterTheEnd)
{
    state.sessionLog = {"Open-ended session started at: 2026-12-15 1405", "header", "qso 1"};
    world.dialogs.saveResult = folder.file("run.log");
    ASSERT_EQ(saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Saved);
    // Saving mid-session writes the three lines so far.
    EXPECT_EQ(readLines(folder.file("run.log")).size(), 3u);

    closeSessionLog(state, paths, utcAt(14, 20), 15);
    // Saving to the same path again replaces the file with the whole closed log.
    ASSERT_EQ(saveSessionLog(state, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Saved);
    EXPECT_EQ(readLines(folder.file("run.log")), state.sessionLog);
    // 3 lines, plus the stopped line and a 32-line summary. There are no bonus lines and no pool
    // block, since no import settings were written.
    EXPECT_EQ(state.sessionLog.size(), 3u + 1u + 32u);
}

TEST_F(SessionLogFixture, poolBlockShowsMissingKeysAsEmptyOrZero)
{
    // Only NUM_CALLERS is written, and it is not a number: it shows as 0, every missing key as
    // empty or 0, and the missing pool file gets the zero date.
    writeSettingsFile(paths[PathEntry::ImportMembersRestart], {{"NUM_CALLERS", "abc"}});
    const auto block = poolInformationBlock(paths[PathEntry::ImportMembersRestart]);
    // The block opens with a single-space separator line, and its title keeps a trailing space.
    const std::vector<std::string> expected{" ",
                                            "Pool information: ",
                                            "  Pool file: ",
                                            "  Pool created: 1899-12-30 00:00",
                                            "  Source file: ",
                                            "  Pool size: 0",
                                            "  Pitch limit: 0",
                                            "  Speed range: 0 - 0 WPM",
                                            "  Volume range: 0 - 0 percent"};
    EXPECT_EQ(block, expected);
}

} // namespace
} // namespace zpt
