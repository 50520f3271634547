/*
 * Tests that judging a typed entry against the current caller yields the right entry class, review
 * line, log row, points and session counters in both the club contest and the ARRL DX CW contest.
 * The JudgeTest fixture holds one MainState with a fixed operator exchange and a fixed UTC time.
 * useContest and sendCaller set the contest and the caller's exchange, and judge passes the entry
 * to judgeQso. Each judged QSO is expected to append its review line to the session log and update
 * state.counters. Callers are plain strings, as they arrive from a caller command.
 */
#include <gtest/gtest.h>

#include "core/MainState.h"
#include "core/DateTime.h"
#include "engine/Judge.h"

namespace zpt {
namespace {

TEST(ClassifyEntry, clubTestNeedsEachFieldTyped)
{
    const std::pair<const char*, EntryClass> cases[] = {
        {"", EntryClass::Empty},
        {" \t \r", EntryClass::Empty},
        {"??? -", EntryClass::Empty},
        {"K1ABC", EntryClass::CallOnly},
        {"BOB", EntryClass::Exchange1Only},
        {"123", EntryClass::Exchange2Only},
        {"K1ABC BOB", EntryClass::CallAndExchange1},
        {"K1ABC 123", EntryClass::CallAndExchange2},
        {"BOB 123", EntryClass::BothExchanges},
        {"K1ABC BOB 123", EntryClass::Complete},
        {"123 bob k1abc", EntryClass::Complete},
        {"K1ABC, BOB, 123,", EntryClass::CallOnly}, // commas spoil name and number
        {"K1ABC KW", EntryClass::CallAndExchange1}, // KW is only a power in ARRL DX CW
    };
    for (auto [entry, expected] : cases)
        EXPECT_EQ(classifyEntry(entry, Contest::VexilZpt), expected) << '"' << entry << '"';
}

// A blank entry is Empty, but any other entry has at least Exchange1, because the report counts as
// present. "KW" alone is BothExchanges (report plus power). In "DL1ABC 599" the 599 is the report,
// so the class stays CallAndExchange1.
TEST(ClassifyEntry, arrlAlwaysHasTheReportAndTakesAKilowattWordAsPower)
{
    // Classified as judging reads the entry: upper-cased, a typed report never
    // taken for the power, "KW" and "1K" as words of their own meaning 1000.
    const std::pair<const char*, EntryClass> cases[] = {
        {"", EntryClass::Empty},
        {"  ", EntryClass::Empty},
        {"???", EntryClass::Exchange1Only},
        {"KW", EntryClass::BothExchanges},
        {"DL1ABC", EntryClass::CallAndExchange1},
        {"DL1ABC 5NN", EntryClass::CallAndExchange1},
        {"DL1ABC 599", EntryClass::CallAndExchange1}, // the report, not a power: Enter asks for it
        {"DL1ABC kw", EntryClass::Complete},
        {"DL1ABC 1K", EntryClass::Complete},
        {"dl1abc 1k", EntryClass::Complete},
        {"KW DL1ABC", EntryClass::Complete},
        {"DL1ABC KWX", EntryClass::CallAndExchange1}, // not a word of its own
        {"100", EntryClass::BothExchanges},
        {"5NN KW", EntryClass::BothExchanges},
        {"DL1ABC 100", EntryClass::Complete},
        {"DL1ABC KW", EntryClass::Complete},
        {"DL1ABC 599 KW", EntryClass::Complete},
        {"DL1ABC 599 100", EntryClass::Complete},
    };
    for (auto [entry, expected] : cases)
        EXPECT_EQ(classifyEntry(entry, Contest::ArrlDxCw), expected) << '"' << entry << '"';
}

// One caller's exchange as sendCaller stores it in the profile, where judging compares the typed
// entry against it.
struct Caller {
    const char* call;
    const char* name;
    const char* number;
    const char* pitch;
    const char* speed;
    const char* volume;
};

// In the club contest a pitch of 650, a speed of 28 and a volume of 49 reappear as the last three
// columns of each review line.
constexpr Caller clubCaller{"K1ABC", "BOB", "123", "650", "28", "49"};
// For ARRL the name slot carries the report "5NN" and the number slot carries the power "KW",
// which judging shows as 1000.
constexpr Caller arrlCaller{"DL1ABC", "5NN", "KW", "700", "35", "99"};

class JudgeTest : public ::testing::Test {
protected:
    // These operator fields become the sent half of each logged row: call, name and number in the
    // club contest, and call and state in ARRL.
    JudgeTest()
    {
        state.profile.operatorCall = "K9OP";
        state.profile.operatorName = "ANN";
        state.profile.operatorNumber = "42";
        state.profile.operatorStateProvince = "ON";
    }

    // The contest name is set with the contest, so state never pairs one contest with the other's
    // name.
    void useContest(Contest contest)
    {
        state.contest = contest;
        state.contestName = contest == Contest::ArrlDxCw ? arrlContestName : vexilContestName;
    }

    // Writes every caller field, so a caller from an earlier loop case leaves nothing behind.
    void sendCaller(const Caller& c)
    {
        OperatorProfile& p = state.profile;
        p.callerCall = c.call;
        p.callerName = c.name;
        p.callerNumber = c.number;
        p.callerPitch = c.pitch;
        p.callerSpeed = c.speed;
        p.callerVolume = c.volume;
    }

    // Always judges against the fixture's own profile and fixed time, so the timestamp columns
    // never change between cases.
    std::optional<JudgedQso> judge(const std::string& entry)
    {
        return judgeQso(entry, state, state.profile, utc);
    }

    MainState state;
    // Renders as the date column plus "1405" in every review line and row below.
    DateTime utc = encodeDateTime(CivilTime{2026, 3, 7, 14, 5, 0, 0});
};

// prefilledName is the name already in the profile before judging, used to test the bonus.
struct ReviewCase {
    Contest contest;
    Caller caller;
    const char* prefilledName;
    const char* entry;
    std::string line;
    int points;
};

// Column starts: the call at 16, the name at 30, the number at 44, the colon at 52, the call mark
// at 54, the name mark at 66, the number mark at 78 and the points at 90. The call and name
// columns are 14 wide, the number column is 8 wide and each mark is 12 wide. A wrong field shows
// the caller's value with "*". Points count the fields marked OK: in "K1ABD BOB 124" only the name
// is right, which gives 1. A matching prefilled name adds "+BONUS" but no point.
TEST_F(JudgeTest, reviewLineIsColumnExact)
{
    // The caller fields here are longer than the columns, which shows that marks are cut to ten
    // characters before the "*" is added.
    const Caller longCall{"VE3ABCDEFGHI", "BOB", "123", "650", "28", "49"};
    const Caller longName{"VE3ABCDEFGH", "MAXIMILIANUS", "123", "650", "28", "49"};
    // The caller name "Bob" shows upper-cased in its mark ("BOB*") when the copy is wrong.
    const Caller mixedCaseName{"K1ABC", "Bob", "123", "650", "28", "49"};
    const Caller nameSizedCaller{"K1ABC", "BARTHOLOMEWX", "12345", "650", "28", "49"};
    const Caller lowerPower{"DL1ABC", "5NN", "kw", "700", "35", "99"};
    const Caller hundredWatts{"DL1ABC", "5NN", "100", "700", "35", "99"};
    const Caller shippedKilowatt{"DL1ABC", "5NN", "1K", "700", "35", "99"};
    const auto club = Contest::VexilZpt;
    const auto arrl = Contest::ArrlDxCw;

    // Each line is written column group by column group: the timestamp, the three
    // copied fields (ending in "  : "), the three marks, then points, pitch,
    // speed and volume.
    const ReviewCase cases[] = {
        {club, clubCaller, "", "k1abc bob 123",
         "2026-03-07 1405 " "K1ABC         " "BOB           " "123     : "
         "OK          " "OK          " "OK          " "3    650    28      49", 3},
        {club, clubCaller, "", "BOB 123 K1ABC",
         "2026-03-07 1405 " "K1ABC         " "BOB           " "123     : "
         "OK          " "OK          " "OK          " "3    650    28      49", 3},
        {club, clubCaller, "", "K1ABD BOB 124",
         "2026-03-07 1405 " "K1ABD         " "BOB           " "124     : "
         "K1ABC*      " "OK          " "123*        " "1    650    28      49", 1},
        {club, clubCaller, "BOB", "K1ABC bob 123",
         "2026-03-07 1405 " "K1ABC         " "BOB           " "123     : "
         "OK          " "OK+BONUS    " "OK          " "3    650    28      49", 3},
        {club, clubCaller, "JIM", "K1ABC BOB 123",
         "2026-03-07 1405 " "K1ABC         " "BOB           " "123     : "
         "OK          " "OK          " "OK          " "3    650    28      49", 3},
        {club, clubCaller, "", "K1ABC",
         "2026-03-07 1405 " "K1ABC         " "              " "        : "
         "OK          " "BOB*        " "123*        " "1    650    28      49", 1},
        {club, clubCaller, "", "K1ABC, BOB 123",
         "2026-03-07 1405 " "K1ABC,        " "BOB           " "123     : "
         "K1ABC*      " "OK          " "OK          " "2    650    28      49", 2},
        {club, clubCaller, "", "K1ABC W1XYZ BOB 123",
         "2026-03-07 1405 " "W1XYZ         " "BOB           " "123     : "
         "K1ABC*      " "OK          " "OK          " "2    650    28      49", 2},
        {club, nameSizedCaller, "", "K1ABC BARTHOLOMEWXYZ 1234567",
         "2026-03-07 1405 " "K1ABC         " "BARTHOLOMEWX  " "12345   : "
         "OK          " "OK          " "OK          " "3    650    28      49", 3},
        {club, longCall, "", "VE3ABCDEFG BOB 123",
         "2026-03-07 1405 " "VE3ABCDEFG    " "BOB           " "123     : "
         "VE3ABCDEFG* " "OK          " "OK          " "2    650    28      49", 2},
        {club, longName, "", "VE3ABCDEFG MAX 123",
         "2026-03-07 1405 " "VE3ABCDEFG    " "MAX           " "123     : "
         "VE3ABCDEFG* " "MAXIMILIAN* " "OK          " "1    650    28      49", 1},
        {club, mixedCaseName, "", "K1ABC JIM 123",
         "2026-03-07 1405 " "K1ABC         " "JIM           " "123     : "
         "OK          " "BOB*        " "OK          " "2    650    28      49", 2},
        {arrl, arrlCaller, "", "DL1ABC 599 KW",
         "2026-03-07 1405 " "DL1ABC        " "599           " "1000    : "
         "OK          " "OK          " "OK          " "3    700    35      99", 3},
        {arrl, arrlCaller, "", "dl1abc kw",
         "2026-03-07 1405 " "DL1ABC        " "599           " "1000    : "
         "OK          " "OK          " "OK          " "3    700    35      99", 3},
        {arrl, arrlCaller, "", "DL1ABC 100",
         "2026-03-07 1405 " "DL1ABC        " "599           " "100     : "
         "OK          " "OK          " "KW*         " "2    700    35      99", 2},
        {arrl, hundredWatts, "", "DL1ABC 100 599",
         "2026-03-07 1405 " "DL1ABC        " "599           " "100     : "
         "OK          " "OK          " "OK          " "3    700    35      99", 3},
        {arrl, hundredWatts, "", "DL1ABC 599",
         "2026-03-07 1405 " "DL1ABC        " "599           " "        : "
         "OK          " "OK          " "100*        " "2    700    35      99", 2},
        {arrl, shippedKilowatt, "", "DL1ABC 1000",
         "2026-03-07 1405 " "DL1ABC        " "599           " "1000    : "
         "OK          " "OK          " "OK          " "3    700    35      99", 3},
        {arrl, shippedKilowatt, "", "dl1abc 1k",
         "2026-03-07 1405 " "DL1ABC        " "599           " "1000    : "
         "OK          " "OK          " "OK          " "3    700    35      99", 3},
        {arrl, arrlCaller, "", "DL1ABC 1K",
         "2026-03-07 1405 " "DL1ABC        " "599           " "1000    : "
         "OK          " "OK          " "OK          " "3    700    35      99", 3},
        {arrl, shippedKilowatt, "", "DL1ABC 100",
         "2026-03-07 1405 " "DL1ABC        " "599           " "100     : "
         "OK          " "OK          " "1K*         " "2    700    35      99", 2},
        {arrl, lowerPower, "", "DL1ABC 5",
         "2026-03-07 1405 " "DL1ABC        " "599           " "5       : "
         "OK          " "OK          " "kw*         " "2    700    35      99", 2},
        {arrl, arrlCaller, "", "",
         "2026-03-07 1405 " "              " "599           " "        : "
         "DL1ABC*     " "OK          " "KW*         " "1    700    35      99", 1},
    };
    // One fixture serves all cases, so each case resets the contest, the caller and the prefilled
    // name before judging.
    for (const auto& c : cases) {
        useContest(c.contest);
        sendCaller(c.caller);
        state.profile.prefilledName = c.prefilledName;
        const auto judged = judge(c.entry);
        ASSERT_TRUE(judged.has_value()) << c.entry;
        EXPECT_EQ(judged->reviewLine, c.line) << '"' << c.entry << '"';
        EXPECT_EQ(judged->points, c.points) << '"' << c.entry << '"';
        // The same line must also be the newest session log entry, so judging logs what it
        // returns.
        EXPECT_EQ(state.sessionLog.back(), c.line) << '"' << c.entry << '"';
    }
}

// Judging must read an ARRL entry the way classifyEntry does. A power is copied exactly when the
// entry classifies as Complete, so "DL1ABC 599" logs a blank power column instead of taking 599 as
// the power.
TEST_F(JudgeTest, arrlEntryThatEnterTakesAsCompleteIsJudgedWithThePowerItWasTakenFor)
{
    useContest(Contest::ArrlDxCw);
    for (const char* entry : {"dl1abc kw", "DL1ABC 599", "DL1ABC 1K", "KW DL1ABC", "DL1ABC 599 100", "DL1ABC KWX",
                              "DL1ABC 5NN", "DL1ABC Kw 599"}) {
        sendCaller(arrlCaller);
        const bool complete = classifyEntry(entry, Contest::ArrlDxCw) == EntryClass::Complete;
        const auto judged = judge(entry);
        ASSERT_TRUE(judged.has_value()) << entry;
        // The power column is blank-padded, so "copied" means it holds any character other than a
        // blank.
        const bool powerCopied = judged->row.rcvdNumber.find_first_not_of(' ') != std::string::npos;
        EXPECT_EQ(powerCopied, complete) << '"' << entry << '"';
    }
}

TEST_F(JudgeTest, colonStandsUnderTheHeaderColonInBothContests)
{
    for (Contest contest : {Contest::VexilZpt, Contest::ArrlDxCw}) {
        useContest(contest);
        sendCaller(contest == Contest::VexilZpt ? clubCaller : arrlCaller);
        const auto judged = judge("W1XYZ JIM 5");
        ASSERT_TRUE(judged.has_value());
        const std::string header = logHeaderLine(contest);
        // With 16 + 14 + 14 + 8, the colon lands at 52. The header and the review line must agree
        // in both contests.
        EXPECT_EQ(header.find(':'), 52u);
        EXPECT_EQ(judged->reviewLine.find(':'), header.find(':'));
    }
}

TEST_F(JudgeTest, wrongElevenCharacterCallStillCarriesMarker)
{
    // An eleven-character call would fill the whole 12-wide mark. It is cut to ten, so "*" still
    // fits in the mark at 54.
    sendCaller(Caller{"VE3ABCDEFGH", "BOB", "123", "650", "28", "49"});
    const auto judged = judge("K1ABC BOB 123");
    ASSERT_TRUE(judged.has_value());
    EXPECT_EQ(judged->reviewLine.substr(54, 12), "VE3ABCDEFG* ");
    EXPECT_NE(judged->reviewLine.find('*'), std::string::npos);
}

// The sent fields come unpadded from the operator profile. The received call and name are padded
// to 13 and the number to 6.
TEST_F(JudgeTest, clubRowShowsOperatorExchangeAndPaddedCopiedFields)
{
    sendCaller(clubCaller);
    const auto judged = judge("k1abc bob 123");
    ASSERT_TRUE(judged.has_value());
    const LoggedQsoRow& row = judged->row;
    EXPECT_EQ(row.date, "2026-03-07");
    EXPECT_EQ(row.utc, "1405");
    EXPECT_EQ(row.sentCall, "K9OP");
    EXPECT_EQ(row.sentName, "ANN");
    EXPECT_EQ(row.sentNumber, "42");
    EXPECT_EQ(row.rcvdCall, "K1ABC        ");
    EXPECT_EQ(row.rcvdName, "BOB          ");
    EXPECT_EQ(row.rcvdNumber, "123   ");
}

// ARRL sends the report and the operator's state. The received report is stored unpadded as "599",
// while the power is padded to 6.
TEST_F(JudgeTest, arrlRowSendsReportAndStateAndReceivesReport)
{
    useContest(Contest::ArrlDxCw);
    sendCaller(arrlCaller);
    const auto judged = judge("DL1ABC KW");
    ASSERT_TRUE(judged.has_value());
    const LoggedQsoRow& row = judged->row;
    EXPECT_EQ(row.sentCall, "K9OP");
    EXPECT_EQ(row.sentName, "599");
    EXPECT_EQ(row.sentNumber, "ON");
    EXPECT_EQ(row.rcvdCall, "DL1ABC       ");
    EXPECT_EQ(row.rcvdName, "599");
    EXPECT_EQ(row.rcvdNumber, "1000  ");
}

// The points are 3 + 3 + 1 = 7; the bonus QSO earns no extra point, and the third QSO scores only
// its name. Statistics come from the first two QSOs only: speeds 28 and 32 give a maximum of 32
// and a total of 60, pitches 650 and 480 give 1130, and volumes 49 and 80 give 129.
TEST_F(JudgeTest, countsAndStatisticsFollowPerfectAndImperfectQsos)
{
    sendCaller(Caller{"K1ABC", "BOB", "123", "650", "28", "49"});
    judge("K1ABC BOB 123");
    sendCaller(Caller{"W2DEF", "JIM", "77", "480", "32", "80"});
    state.profile.prefilledName = "JIM";
    judge("W2DEF JIM 77");
    sendCaller(Caller{"N3GHI", "ANN", "5", "300", "40", "10"});
    judge("N3GHX ANN 6");

    const SessionCounters& k = state.counters;
    EXPECT_EQ(k.perfectQsos, 2);
    EXPECT_EQ(k.totalPoints, 7);
    EXPECT_EQ(k.correctCalls, 2);
    EXPECT_EQ(k.correctNames, 3);
    EXPECT_EQ(k.correctNumbers, 2);
    EXPECT_EQ(k.bonusCount, 1);
    // Only the perfect QSOs feed the statistics.
    EXPECT_EQ(k.speedMaximum, 32u);
    EXPECT_EQ(k.speedTotal, 60u);
    EXPECT_EQ(k.pitchMaximum, 650u);
    EXPECT_EQ(k.pitchMinimum, 480u);
    EXPECT_EQ(k.pitchTotal, 1130u);
    EXPECT_EQ(k.volumeMaximum, 80u);
    EXPECT_EQ(k.volumeMinimum, 49u);
    EXPECT_EQ(k.volumeTotal, 129u);
    EXPECT_EQ(state.sessionLog.size(), 3u);
}

// The statistics start at 0 for maxima and totals and at 2000 for minima. An imperfect QSO leaves
// them there while its points still count.
TEST_F(JudgeTest, imperfectQsoLeavesStatisticsAtTheirStart)
{
    sendCaller(clubCaller);
    judge("K1ABC BOB 124");
    const SessionCounters& k = state.counters;
    EXPECT_EQ(k.perfectQsos, 0);
    EXPECT_EQ(k.totalPoints, 2);
    EXPECT_EQ(k.speedMaximum, 0u);
    EXPECT_EQ(k.pitchMinimum, 2000u);
    EXPECT_EQ(k.volumeMinimum, 2000u);
    EXPECT_EQ(k.pitchTotal, 0u);
}

// An empty ARRL entry still earns the report's point and counts it as a correct name. The call is
// not counted.
TEST_F(JudgeTest, arrlReportAlwaysScoresAndCountsAsName)
{
    useContest(Contest::ArrlDxCw);
    sendCaller(arrlCaller);
    judge("");
    EXPECT_EQ(state.counters.correctNames, 1);
    EXPECT_EQ(state.counters.totalPoints, 1);
    EXPECT_EQ(state.counters.correctCalls, 0);
}

// An empty or non-numeric figure counts as 0, so the pitch minimum drops from 2000 to 0 after this
// one perfect QSO.
TEST_F(JudgeTest, callerFiguresThatAreNoNumbersCountAsZero)
{
    sendCaller(Caller{"K1ABC", "BOB", "123", "", "-5", "x"});
    judge("K1ABC BOB 123");
    const SessionCounters& k = state.counters;
    EXPECT_EQ(k.perfectQsos, 1);
    EXPECT_EQ(k.speedMaximum, 0u);
    EXPECT_EQ(k.speedTotal, 0u);
    EXPECT_EQ(k.pitchMinimum, 0u);
    EXPECT_EQ(k.volumeMaximum, 0u);
}

// After judging, the QSO is unsaved, a new exchange must be sent, and the prefilled name no longer
// applies.
TEST_F(JudgeTest, judgingSetsUnsavedAndClearsExchangeSentAndPrefilledName)
{
    sendCaller(clubCaller);
    state.exchangeSent = true;
    state.profile.prefilledName = "JIM";
    judge("K1ABC BOB 123");
    EXPECT_TRUE(state.unsavedQsos);
    EXPECT_FALSE(state.exchangeSent);
    EXPECT_EQ(state.profile.prefilledName, "");
}

// An empty caller name matched by no typed name still gives "OK" in the name mark at 66, but no
// bonus is counted.
TEST_F(JudgeTest, emptyNameMatchingEmptyPrefilledNameEarnsNoBonus)
{
    sendCaller(Caller{"K1ABC", "", "123", "650", "28", "49"});
    const auto judged = judge("K1ABC 123");
    ASSERT_TRUE(judged.has_value());
    EXPECT_EQ(judged->points, 3);
    EXPECT_EQ(judged->reviewLine.substr(66, 12), "OK          ");
    EXPECT_EQ(state.counters.bonusCount, 0);
}

// A state copy is taken first so the log can be compared unchanged. With no caller fields set,
// judging returns nothing and leaves every flag and counter as it was, even for a full entry.
TEST_F(JudgeTest, noCallerSentScoresNothing)
{
    state.exchangeSent = true;
    state.profile.prefilledName = "BOB";
    state.sessionLog = {"Session started", "header"};
    const MainState before = state;

    for (const char* entry : {"", "K1ABC BOB 123"}) {
        EXPECT_FALSE(judge(entry).has_value()) << entry;
        EXPECT_EQ(state.sessionLog, before.sessionLog);
        EXPECT_EQ(state.counters.totalPoints, 0);
        EXPECT_EQ(state.counters.perfectQsos, 0);
        EXPECT_EQ(state.counters.correctCalls, 0);
        EXPECT_EQ(state.counters.correctNames, 0);
        EXPECT_EQ(state.counters.correctNumbers, 0);
        EXPECT_EQ(state.counters.pitchMinimum, 2000u);
        EXPECT_FALSE(state.unsavedQsos);
        EXPECT_TRUE(state.exchangeSent);
        EXPECT_EQ(state.profile.prefilledName, "BOB");
    }
}

} // namespace
} // namespace zpt
