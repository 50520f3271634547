#include <gtest/gtest.h>

#include "contest/ContestDefinition.h"
#include "core/DateTime.h"
#include "core/MainState.h"
#include "engine/Judge.h"
#include "engine/OperatorProfile.h"
#include "fakes/TempFolder.h"
#include "session/History.h"
#include "session/ScoringSummary.h"

namespace zpt {
namespace {

class ContestScoringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto loaded = contest::loadContestFolder(ZPT_SOURCE_DIR "/data/Contests");
        contest::catalogue().replace(std::move(loaded.contests));
    }
    void TearDown() override { contest::catalogue().replace({}); }

    // Works the callers with the typed entries and returns the summary's last line.
    std::string claimedLine(const std::string& contestName,
                            const std::vector<std::pair<const char*, const char*>>& log,
                            const std::string& operatorCall = "K9OP")
    {
        MainState state;
        state.profile.operatorCall = operatorCall;
        state.contestName = contestName;
        state.contest = contestFromName(contestName);
        for (const auto& [caller, entry] : log) {
            setCurrentCaller(state.profile, caller);
            judgeQso(entry, state, state.profile, 0);
        }
        writeScoringSummary(state, 10);
        return state.sessionLog.back();
    }
};

TEST_F(ContestScoringTest, aShortLogScoresAsTheContestCountsIt)
{
    // CWT: one point a QSO times the calls worked. A busted QSO and a dupe do not
    // count: 3 QSOs x 3 calls.
    EXPECT_EQ(claimedLine("CWT", {{"<D,K1ABC,BOB,123,0,25,242,>", "K1ABC BOB 123"},
                                  {"<D,W2XYZ,JIM,MA,0,25,242,>", "W2XYZ JIM MA"},
                                  {"<D,N3QQ,TOM,45,0,25,242,>", "N3QQ TOM 46"},
                                  {"<D,K1ABC,BOB,123,0,25,242,>", "K1ABC BOB 123"},
                                  {"<D,DL1ABC,HANS,DL,0,25,242,>", "DL1ABC HANS DL"}}),
              "  Claimed score: 9 (3 QSO points x 3 multipliers)");
    // Sweepstakes: two points a QSO times the sections: CT twice, MDC once.
    EXPECT_EQ(claimedLine("ARRL Sweepstakes CW", {{"<D,K1ABC,12 A,K1ABC 72 CT,0,25,242,>", "K1ABC 12 A 72 CT"},
                                                  {"<D,W1AW,1TT B,W1AW 99 CT,0,25,242,>", "W1AW 100 B 99 CT"},
                                                  {"<D,W3LPL,45 M,W3LPL 58 MDC,0,25,242,>", "W3LPL 45 M 58 MDC"}}),
              "  Claimed score: 12 (6 QSO points x 2 multipliers)");
    // WPX from North America (K9OP): K1ABC and W4AW/1 0 points (one country),
    // VE3, XE1 and KL7 2 each (North America), DL1, JA1, KH6 (Oceania) and ZD8
    // (a prefix the program does not know) 3 each; the dupe and the busted QSO
    // nothing: 18 points x 9 prefixes (K1, VE3, XE1, KL7, DL1, JA1, KH6, ZD8, W1).
    EXPECT_EQ(claimedLine("CQ WPX CW", {{"<D,K1ABC,5NN,12,0,25,242,>", "K1ABC 12"},
                                        {"<D,VE3XYZ,5NN,3,0,25,242,>", "VE3XYZ 5NN 3"},
                                        {"<D,XE1ABC,5NN,44,0,25,242,>", "XE1ABC 44"},
                                        {"<D,KL7ABC,5NN,7,0,25,242,>", "KL7ABC 7"},
                                        {"<D,DL1ABC,5NN,120,0,25,242,>", "DL1ABC 12T"},
                                        {"<D,JA1XYZ,5NN,8,0,25,242,>", "JA1XYZ 8"},
                                        {"<D,JA1XYZ,5NN,8,0,25,242,>", "JA1XYZ 8"},
                                        {"<D,KH6ABC,5NN,30,0,25,242,>", "KH6ABC 30"},
                                        {"<D,ZD8Z,5NN,2,0,25,242,>", "ZD8Z 2"},
                                        {"<D,F5ABC,5NN,61,0,25,242,>", "F5ABC 16"},
                                        {"<D,W4AW/1,5NN,1TN,0,25,242,>", "W4AW/1 109"}}),
              "  Claimed score: 162 (18 QSO points x 9 multipliers)");
    // From Europe (DL9OP) there is no 2-point rule: F5 1, DL1 0, K1 3, OE1 1.
    EXPECT_EQ(claimedLine("CQ WPX CW",
                          {{"<D,F5ABC,5NN,12,0,25,242,>", "F5ABC 12"},
                           {"<D,DL1ABC,5NN,3,0,25,242,>", "DL1ABC 3"},
                           {"<D,K1ABC,5NN,44,0,25,242,>", "K1ABC 44"},
                           {"<D,OE1XYZ,5NN,9,0,25,242,>", "OE1XYZ 9"}},
                          "DL9OP"),
              "  Claimed score: 20 (5 QSO points x 4 multipliers)");
    // Field Day: two points a QSO, no multipliers.
    EXPECT_EQ(claimedLine("ARRL Field Day", {{"<D,K1ABC,2A,WMA,0,25,242,>", "K1ABC 2A WMA"},
                                             {"<D,W1AW,1D,CT,0,25,242,>", "W1AW 1D CT"}}),
              "  Claimed score: 4 (4 QSO points)");
}

TEST_F(ContestScoringTest, theBuiltInContestsGetNoClaimedScoreLine)
{
    for (const char* name : {vexilContestName, arrlContestName}) {
        const std::string last = claimedLine(name, {{"<D,K1ABC,BOB,123,0,25,242,>", "K1ABC BOB 123"}});
        EXPECT_EQ(last, "  Total Fill Requests including AGN: 0") << name;
    }
}

TEST(ContestHistory, theHistoryKeepsTheClaimedScoreOfEachSession)
{
    test::TempFolder folder;
    History history(folder.file("h.sqlite"));
    SessionRecord defined;
    defined.contest = "CWT";
    defined.started = 46000.5;
    defined.id = history.beginSession(defined);
    defined.claimedScore = 42;
    history.endSession(defined);
    SessionRecord builtIn;
    builtIn.contest = vexilContestName;
    builtIn.started = 46001.5;
    builtIn.id = history.beginSession(builtIn);
    history.endSession(builtIn);

    const auto sessions = history.sessions({});
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].claimedScore, 42);
    EXPECT_FALSE(sessions[1].claimedScore);
}

} // namespace
} // namespace zpt
