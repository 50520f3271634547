/*
 * Table tests for judging entries typed by the operator against a caller's pool line, using the
 * contest files shipped in the source tree. SetUp loads those files into the global contest
 * catalogue and fills the operator profile; TearDown empties the catalogue again. Each case sets
 * the current caller, classifies the entry for the Enter key and judges it at a fixed time,
 * checking the call and both exchange fields and the points. Other tests cover dupes, the review
 * line, the operator's own serial number and the built-in contests with and without contest files.
 */
#include <gtest/gtest.h>

#include "contest/ContestDefinition.h"
#include "core/DateTime.h"
#include "core/MainState.h"
#include "engine/ContestJudge.h"
#include "engine/Judge.h"
#include "engine/OperatorProfile.h"

namespace zpt {
namespace {

// The contests as shipped, so the tables check the files users get.
class ContestJudgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loading must report no errors; otherwise every table below would test a partly loaded
        // catalogue.
        auto loaded = contest::loadContestFolder(ZPT_SOURCE_DIR "/data/Contests");
        ASSERT_TRUE(loaded.errors.empty());
        // The catalogue is shared by all tests, so it is replaced here and emptied in TearDown to
        // keep tests apart.
        contest::catalogue().replace(std::move(loaded.contests));
        // The operator's call, name, number and state feed the exchange the operator sends, e.g.
        // the sent row checked later.
        state.profile.operatorCall = "K9OP";
        state.profile.operatorName = "ANN";
        state.profile.operatorNumber = "42";
        state.profile.operatorStateProvince = "IL";
    }
    void TearDown() override { contest::catalogue().replace({}); }

    void use(const std::string& contestName)
    {
        state.contestName = contestName;
        // The name and the resolved contest are both set, since judging and classifying read them
        // from the state.
        state.contest = contestFromName(contestName);
    }

    std::optional<JudgedQso> judge(const std::string& callerLine, const std::string& entry)
    {
        // The caller is set on the profile before judging, so each call judges against a new
        // caller.
        setCurrentCaller(state.profile, callerLine);
        return judgeQso(entry, state, state.profile, utc);
    }

    struct Case {
        const char* caller; // the pool line as the import writes it
        const char* entry;
        EntryClass entryClass;
        bool callRight;
        bool exchange1Right;
        bool exchange2Right;
        int points;
    };

    // Each entry's Enter class, and how it is judged against the caller.
    void check(const std::string& contestName, const std::vector<Case>& cases)
    {
        use(contestName);
        for (const auto& c : cases) {
            SCOPED_TRACE(contestName + ": \"" + c.entry + "\" against " + c.caller);
            EXPECT_EQ(classifyEntryFor(c.entry, state), c.entryClass);
            const auto judged = judge(c.caller, c.entry);
            ASSERT_TRUE(judged);
            EXPECT_EQ(judged->callRight, c.callRight);
            EXPECT_EQ(judged->exchange1Right, c.exchange1Right);
            EXPECT_EQ(judged->exchange2Right, c.exchange2Right);
            EXPECT_EQ(judged->points, c.points);
        }
    }

    MainState state;
    // A fixed time keeps the review line's leading date and time columns stable.
    DateTime utc = encodeDateTime(CivilTime{2026, 3, 7, 14, 5, 0, 0});
};

// A short alias so the case tables stay readable.
constexpr auto complete = EntryClass::Complete;

TEST_F(ContestJudgeTest, cwtTakesNameAndMemberNumberOrPlace)
{
    // The pool line's fields are call, first exchange, second exchange, pitch offset, speed and
    // level.
    const char* member = "<D,K1ABC,BOB,123,0,25,242,>";
    const char* dx = "<D,DL1ABC,HANS,DL,0,25,242,>";
    // Order of words and case do not matter, a leading zero still matches 123, and a DX caller
    // sends a place (DL) instead of a member number.
    check("CWT", {
                             {member, "k1abc bob 123", complete, true, true, true, 1},
                             {member, "123 BOB K1ABC", complete, true, true, true, 1},
                             {member, "K1ABC BOB 0123", complete, true, true, true, 1},
                             {member, "K1ABC BOB 124", complete, true, true, false, 0},
                             {member, "K1ABC JIM 123", complete, true, false, true, 0},
                             {member, "K1ABD BOB 123", complete, false, true, true, 0},
                             {member, "K1ABC BOB", EntryClass::CallAndExchange1, true, true, false, 0},
                             {member, "K1ABC 123", EntryClass::CallAndExchange2, true, false, true, 0},
                             {member, "K1ABC", EntryClass::CallOnly, true, false, false, 0},
                             {dx, "DL1ABC HANS DL", complete, true, true, true, 1},
                             {dx, "dl hans dl1abc", complete, true, true, true, 1},
                             {dx, "DL1ABC HANS 123", complete, true, true, false, 0},
                         });
}

TEST_F(ContestJudgeTest, sstTakesNameAndStateOrDx)
{
    const char* state1 = "<D,K1ABC,BOB,MA,0,25,242,>";
    const char* dx = "<D,DL1ABC,HANS,DX,0,25,242,>";
    // A DX caller's second exchange is DX itself; "AL" both as name and state shows the last
    // state-like word is taken as the state.
    check("SST", {
                             {state1, "K1ABC BOB MA", complete, true, true, true, 1},
                             {state1, "ma bob k1abc", complete, true, true, true, 1},
                             // A name that is also a state: the last state is the state.
                             {state1, "K1ABC AL MA", complete, true, false, true, 0},
                             {state1, "K1ABC BOB CT", complete, true, true, false, 0},
                             {state1, "K1ABC MA", EntryClass::CallAndExchange2, true, false, true, 0},
                             {dx, "DL1ABC HANS DX", complete, true, true, true, 1},
                         });
}

TEST_F(ContestJudgeTest, naqpNeedsNoStateFromOutsideNorthAmerica)
{
    const char* northAmerican = "<D,K1ABC,BOB,MA,0,25,242,>";
    // A blank state field marks a caller from outside North America, so an entry without a state
    // scores and one with a state does not.
    const char* dx = "<D,DL1ABC,HANS, ,0,25,242,>";
    check("NAQP CW", {
                                 {northAmerican, "K1ABC BOB MA", complete, true, true, true, 1},
                                 // The state may be left out for Enter, but the caller sent one.
                                 {northAmerican, "K1ABC BOB", complete, true, true, false, 0},
                                 {dx, "DL1ABC HANS", complete, true, true, true, 1},
                                 {dx, "DL1ABC HANS MA", complete, true, true, false, 0},
                             });
}

TEST_F(ContestJudgeTest, wpxReadsCutSerialNumbers)
{
    // From Europe to the operator in North America: 3 points.
    const char* caller = "<D,DL1ABC,5NN,1TT,0,25,242,>";
    // The caller sent 1TT, which the judge reads as 100; the 5NN may be left out or typed as 599,
    // and AOO with no digit is not a number, so it counts as the first exchange only.
    check("CQ WPX CW", {
                                   {caller, "DL1ABC 5NN 100", complete, true, true, true, 3},
                                   {caller, "dl1abc 5nn 1tt", complete, true, true, true, 3},
                                   {caller, "DL1ABC 100", complete, true, true, true, 3},
                                   {caller, "100 DL1ABC 599", complete, true, true, true, 3},
                                   // This contest also reads A as 1 and O as 0; a number keeps a digit.
                                   {caller, "DL1ABC 1OO", complete, true, true, true, 3},
                                   {caller, "DL1ABC AOO", EntryClass::CallAndExchange1, true, true, false, 0},
                                   {caller, "DL1ABC 101", complete, true, true, false, 0},
                                   {caller, "DL1ABC 5NN", EntryClass::CallAndExchange1, true, true, false, 0},
                               });
}

TEST_F(ContestJudgeTest, fieldDayTakesClassAndSection)
{
    const char* caller = "<D,K1ABC,2A,WMA,0,25,242,>";
    // Class and section may come in any order; each right QSO scores 2.
    check("ARRL Field Day", {
                                        {caller, "K1ABC 2A WMA", complete, true, true, true, 2},
                                        {caller, "wma 2a k1abc", complete, true, true, true, 2},
                                        {caller, "K1ABC 3A WMA", complete, true, false, true, 0},
                                        {caller, "K1ABC 2A EMA", complete, true, true, false, 0},
                                        {caller, "K1ABC 2A", EntryClass::CallAndExchange1, true, true, false, 0},
                                    });
}

TEST_F(ContestJudgeTest, sweepstakesTakesFourFieldsBesideTheCall)
{
    // Exchange one is serial and precedence; exchange two is the caller's call, check and section,
    // of which the entry gives check and section.
    const char* caller = "<D,K1ABC,123 A,K1ABC 72 CT,0,25,242,>";
    // A cut serial 1TT is judged as 100, so "100 B" is right.
    const char* cutCaller = "<D,K1ABC,1TT B,K1ABC 72 CT,0,25,242,>";
    check("ARRL Sweepstakes CW",
                  {
                      {caller, "K1ABC 123 A 72 CT", complete, true, true, true, 2},
                      {caller, "k1abc 123 a 72 ct", complete, true, true, true, 2},
                      // Two numbers are taken in the order typed: serial, then check.
                      {caller, "CT K1ABC 123 A 72", complete, true, true, true, 2},
                      {caller, "K1ABC 123 B 72 CT", complete, true, false, true, 0},
                      {caller, "K1ABC 123 A 73 CT", complete, true, true, false, 0},
                      {caller, "K1ABC 123 A 72", EntryClass::CallAndExchange1, true, true, false, 0},
                      {caller, "K1ABC 123 72 CT", EntryClass::CallAndExchange2, true, false, true, 0},
                      {cutCaller, "K1ABC 100 B 72 CT", complete, true, true, true, 2},
                  });
}

TEST_F(ContestJudgeTest, aDupeInAPileupIsLoggedButScoresNothing)
{
    use("ARRL Field Day");
    setCurrentCaller(state.profile, "<D,K1ABC,2A,WMA,650,28,125,>");
    // The last argument marks the QSO as a dupe: every column is right, but it scores 0 and leaves
    // the point and perfect-QSO counters untouched.
    const auto judged = judgeQso("K1ABC 2A WMA", state, state.profile, utc, true);
    ASSERT_TRUE(judged);
    EXPECT_TRUE(judged->dupe);
    EXPECT_EQ(judged->points, 0);
    EXPECT_TRUE(judged->callRight && judged->exchange1Right && judged->exchange2Right);
    // Character 90 of the review line is where the points are written.
    EXPECT_EQ(judged->reviewLine.substr(90, 1), "0") << judged->reviewLine;
    EXPECT_EQ(state.counters.totalPoints, 0);
    EXPECT_EQ(state.counters.perfectQsos, 0) << "a dupe adds nothing to the perfect QSOs' statistics";
}

TEST_F(ContestJudgeTest, theReviewLineShowsTheTrueValuesOfAWrongColumn)
{
    use("ARRL Sweepstakes CW");
    const auto judged = judge("<D,K1ABC,1TT A,K1ABC 72 CT,650,28,125,>", "K1ABC 101 A 72 CT");
    ASSERT_TRUE(judged);
    // Right columns show OK, and a wrong one shows the caller's true value with a star: 101 typed,
    // "100 A*" shown.
    EXPECT_EQ(judged->reviewLine, "2026-03-07 1405 "
                                  "K1ABC         "
                                  "101 A         "
                                  "72 CT   : "
                                  "OK          "
                                  "100 A*      "
                                  "OK          "
                                  "0    650    28      48");
    // The row keeps what the operator sent: serial 1 with the precedence, and the call, check and
    // state from the profile.
    EXPECT_EQ(judged->row.sentName, "1 A");
    EXPECT_EQ(judged->row.sentNumber, "K9OP 72 IL");
}

TEST_F(ContestJudgeTest, theOperatorSendsTheContestExchangeWithItsOwnSerial)
{
    use("CQ WPX CW");
    applyContestExchange(state);
    EXPECT_EQ(state.profile.exchangeText, "5NN {serial}");
    // {serial} becomes the operator's own serial, 1 before any QSO and 2 after one judged QSO.
    EXPECT_EQ(withOwnSerial(state, "<M,K1ABC 5NN {serial},600,25,100,>"), "<M,K1ABC 5NN 1,600,25,100,>");
    judge("<D,K1ABC,5NN,1TT,0,25,242,>", "K1ABC 100");
    EXPECT_EQ(withOwnSerial(state, "<M,W1AW 5NN {serial},600,25,100,>"), "<M,W1AW 5NN 2,600,25,100,>");

    use("CWT");
    applyContestExchange(state);
    EXPECT_EQ(state.profile.exchangeText, "ANN 42");

    // The built-in contests keep the operator window's exchange and send it as it is.
    use(vexilContestName);
    state.profile.exchangeText = "ANN 42 {serial}";
    applyContestExchange(state);
    EXPECT_EQ(state.profile.exchangeText, "ANN 42 {serial}");
    EXPECT_EQ(withOwnSerial(state, "<M,K1ABC ANN 42 {serial},>"), "<M,K1ABC ANN 42 {serial},>");
}

TEST_F(ContestJudgeTest, theBuiltInContestsJudgeAsWithoutContestFiles)
{
    // Each case is judged twice, with the shipped files loaded and with an empty catalogue, and
    // both runs must agree.
    const struct {
        const char* contestName;
        const char* caller;
        const char* entry;
    } cases[] = {
        {vexilContestName, "<D,K1ABC,BOB,123,650,28,125,>", "k1abc bob 123"},
        {vexilContestName, "<D,K1ABC,BOB,123,650,28,125,>", "K1ABC MA 1TT"},
        {arrlContestName, "<D,DL1ABC,5NN,KW,700,35,252,>", "DL1ABC 599 KW"},
        {arrlContestName, "<D,DL1ABC,5NN,100,700,35,252,>", "DL1ABC 1TT"},
    };
    for (const auto& c : cases) {
        use(c.contestName);
        const auto withFiles = judge(c.caller, c.entry);
        const auto classWithFiles = classifyEntryFor(c.entry, state);
        // Emptying the catalogue makes the second judging use only the built-in definitions.
        contest::catalogue().replace({});
        MainState plain;
        plain.contestName = c.contestName;
        plain.contest = contestFromName(c.contestName);
        setCurrentCaller(plain.profile, c.caller);
        const auto without = judgeQso(c.entry, plain, plain.profile, utc);
        ASSERT_TRUE(withFiles && without);
        EXPECT_EQ(withFiles->reviewLine, without->reviewLine) << c.entry;
        EXPECT_EQ(classWithFiles, classifyEntry(c.entry, plain.contest)) << c.entry;
        // Built-in contests keep no per-contest QSO list in the counters.
        EXPECT_TRUE(state.counters.contestQsos.empty());
        // SetUp is run again to reload the catalogue for the next case, since this loop emptied
        // it.
        SetUp();
    }
}

} // namespace
} // namespace zpt
