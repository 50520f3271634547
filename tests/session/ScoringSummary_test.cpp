/*
 * Checks the score card added after a session. scoringSummary turns SessionCounters into a fixed
 * sequence of labelled lines. It adds the two bonus lines only when the bonus option is on, and
 * uses report labels for the ARRL contest. percentText formats a ratio with two decimals.
 * writeScoringSummary appends the card to the state's session log, taking the hourly rate from
 * either the configured length or the minutes actually run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/ScoringSummary.h"

namespace zpt {
namespace {

// The session of the card's own example: 7 callers, 5 of them copied perfectly.
SessionCounters sevenCallersFivePerfect()
{
    SessionCounters c;
    c.callersSent = 7;
    c.perfectQsos = 5;
    // Expected figures: with 2 bonus names the total is 25, 6 more than these 19 points. The
    // elements are 6 + 7 + 6 = 19 of 7 × 3 = 21, which is 90.48 %.
    c.totalPoints = 19;
    c.correctCalls = 6;
    c.correctNames = 7;
    c.correctNumbers = 6;
    // The averages divide by the 5 perfect QSOs: 140 / 5 = 28 wpm, 3210 / 5 = 642 Hz, and 326 / 5
    // = 65.2, shown as 65 %.
    c.speedMaximum = 32;
    c.speedTotal = 140;
    c.pitchMaximum = 780;
    c.pitchMinimum = 520;
    c.pitchTotal = 3210;
    c.volumeMaximum = 90;
    c.volumeMinimum = 40;
    c.volumeTotal = 326;
    // The fill total adds the four kinds of request: 2 + 1 + 3 + 4 = 10.
    c.callRequests = 2;
    c.nameRequests = 1;
    c.numberRequests = 3;
    c.agnRequests = 4;
    c.bonusCount = 2;
    return c;
}

TEST(ScoringSummary, clubCardWithBonusHasAllThirtyFourLinesInOrder)
{
    const std::vector<std::string> expected{
        " ",
        "Scoring summary:",
        "  Available QSOs: 7",
        "  Correct QSOs: 5",
        "  Percent Correct QSOs: 71.43",
        " ",
        "  Hourly Rate: 30",
        " ",
        "  Total QSO Points: 19",
        "  Bonus Names: 2",
        "  Total Points (incl Bonus): 25 See note 4",
        " ",
        "  Correct Calls: 6",
        "  Correct Names: 7",
        "  Correct Numbers: 6",
        "  Total Correct Elements: 19",
        "  Percent Correct Elements: 90.48",
        " ",
        "  Top Speed on Correct QSOs: 32",
        "  Avg Speed on Correct QSOs: 28",
        " ",
        "  Highest Pitch on Correct QSOs: 780",
        "  Lowest Pitch on Correct QSOs: 520",
        "  Avg Pitch on Correct QSOs: 642",
        " ",
        "  Highest Volume on Correct QSOs: 90%",
        "  Lowest Volume on Correct QSOs: 40%",
        "  Avg Volume on Correct QSOs: 65%",
        " ",
        "  Call Fill Requests: 2",
        "  Name Fill Requests: 1",
        "  Number Fill Requests: 3",
        "  Uses of Again: 4",
        "  Total Fill Requests including AGN: 10",
    };
    // The last argument 10 gives an hourly rate of 5 × 60 / 10 = 30.
    EXPECT_EQ(scoringSummary(sevenCallersFivePerfect(), Contest::VexilZpt, true, 10), expected);
}

TEST(ScoringSummary, withoutBonusOptionTheTwoBonusLinesAreAbsent)
{
    const auto lines = scoringSummary(sevenCallersFivePerfect(), Contest::VexilZpt, false, 10);
    // Without the bonus option, the bonus and total lines go and every later line moves up by two.
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[8], "  Total QSO Points: 19");
    EXPECT_EQ(lines[9], " ");
    EXPECT_EQ(lines[10], "  Correct Calls: 6");
    for (const auto& line : lines)
        EXPECT_EQ(line.find("Bonus"), std::string::npos) << line;
}

TEST(ScoringSummary, arrlCardNamesTheReportButKeepsTheNumbersLabel)
{
    const auto lines = scoringSummary(sevenCallersFivePerfect(), Contest::ArrlDxCw, false, 10);
    // The ARRL card relabels only the name figures as the report; the number line keeps its label.
    EXPECT_EQ(lines[11], "  Correct Report: 7");
    EXPECT_EQ(lines[12], "  Correct Numbers: 6");
    EXPECT_EQ(lines[28], "  Report Fill Requests: 1");
}

TEST(ScoringSummary, emptySessionShowsZerosAndTheMinimaStartValues)
{
    // Default counters give 0.00 % and zero averages without dividing by zero. The minima show
    // their starting value of 2000, which the session start also restores.
    const auto lines = scoringSummary(SessionCounters{}, Contest::VexilZpt, false, 10);
    EXPECT_EQ(lines[4], "  Percent Correct QSOs: 0.00");
    EXPECT_EQ(lines[6], "  Hourly Rate: 0");
    EXPECT_EQ(lines[14], "  Percent Correct Elements: 0.00");
    EXPECT_EQ(lines[17], "  Avg Speed on Correct QSOs: 0");
    EXPECT_EQ(lines[21], "  Avg Pitch on Correct QSOs: 0");
    EXPECT_EQ(lines[20], "  Lowest Pitch on Correct QSOs: 2000");
    EXPECT_EQ(lines[24], "  Lowest Volume on Correct QSOs: 2000%");
    EXPECT_EQ(lines[25], "  Avg Volume on Correct QSOs: 0%");
}

TEST(ScoringSummary, percentagesAreTrueValuesWithTwoDecimals)
{
    struct Case {
        std::uint64_t part, whole;
        const char* text;
    };
    // Values are rounded to two decimals: 1 of 20000 is 0.005 and shows 0.01, while 1 of 20001
    // shows 0.00. A whole of 0 gives 0.00.
    const Case cases[] = {
        {2, 3, "66.67"}, {3, 3, "100.00"}, {0, 3, "0.00"},  {0, 0, "0.00"},
        {1, 3, "33.33"}, {1, 8, "12.50"},  {5, 7, "71.43"}, {1900, 2100, "90.48"},
        {1, 20000, "0.01"}, {1, 20001, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentText(c.part, c.whole), c.text) << c.part << " of " << c.whole;
}

TEST(ScoringSummary, hourlyRateUsesTheConfiguredLengthOrTheMinutesActuallyRun)
{
    struct Case {
        bool openEnded;
        std::uint32_t sessionMinutes;
        std::uint32_t minutesRun;
        std::int32_t perfect;
        const char* line;
    };
    // Traces: 4 × 60 / 10 = 24; 5 × 60 / 30 = 10; 3 × 60 / 1 = 180, with zero minutes counted as
    // one; 3 × 60 / 6 = 30.
    const Case cases[] = {
        {false, 10, 2, 4, "  Hourly Rate: 24"},  // a timed session stopped early keeps its length
        {false, 10, 11, 5, "  Hourly Rate: 30"}, // the completion allowance changes nothing
        {true, 0, 30, 5, "  Hourly Rate: 10"},   // open-ended: the minutes run
        {true, 10, 30, 5, "  Hourly Rate: 10"},  // a length configured earlier does not count
        {true, 0, 0, 3, "  Hourly Rate: 180"},   // under a minute counts as one
        {false, 0, 6, 3, "  Hourly Rate: 30"},   // no length at all: the minutes run
    };
    for (const auto& c : cases) {
        MainState state;
        state.openEnded = c.openEnded;
        state.sessionMinutes = c.sessionMinutes;
        state.counters.perfectQsos = c.perfect;
        writeScoringSummary(state, c.minutesRun);
        // A default state starts with an empty log and no bonus option, so the card alone makes 32
        // lines and the rate sits at index 6.
        ASSERT_EQ(state.sessionLog.size(), 32u);
        EXPECT_EQ(state.sessionLog[6], c.line) << c.sessionMinutes << " " << c.minutesRun;
    }
}

} // namespace
} // namespace zpt
