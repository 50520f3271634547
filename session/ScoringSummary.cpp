/*
 * Builds the score card written at the end of a session. scoringSummary turns the signed session
 * counters into fixed label lines, with every share formatted by percentText and every rate or
 * average by whole-number division. rateMinutes picks the minutes the hourly rate divides by.
 * writeScoringSummary joins the two, appending the card to the session log and, for a contest
 * defined by a file, a claimed-score line.
 */
#include "session/ScoringSummary.h"

#include <algorithm>

#include "contest/ContestRules.h"

namespace zpt {
namespace {

std::string number(std::uint64_t value) { return std::to_string(value); }

// The counters are kept signed, but every figure of the card is an unsigned
// quotient that drops the remainder.
std::uint32_t unsignedOf(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// A zero count, such as no perfect QSOs for an average, gives 0 instead of dividing by zero.
std::uint32_t quotient(std::uint32_t total, std::uint32_t count) { return count == 0 ? 0 : total / count; }

} // namespace

std::string percentText(std::uint64_t part, std::uint64_t whole)
{
    if (whole == 0)
        return "0.00";
    // Hundredths of a percent, rounded half up, in whole numbers so no locale
    // or floating-point rounding can change a log.
    const std::uint64_t hundredths = (part * 10000 + whole / 2) / whole;
    const std::uint64_t cents = hundredths % 100;
    // Cents under ten get a leading zero: 1 of 2000 gives (10000 + 1000) / 2000 = 5 hundredths,
    // shown as "0.05"; 2 of 3 gives (20000 + 1) / 3 = 6667, "66.67".
    return number(hundredths / 100) + "." + (cents < 10 ? "0" : "") + number(cents);
}

std::uint32_t rateMinutes(const MainState& state, std::uint32_t minutesRun)
{
    // A timed session whose configured length is zero is rated like an open-ended one, by the
    // minutes it ran, raised to 1 so the rate never divides by zero.
    if (state.openEnded || state.sessionMinutes == 0)
        return std::max<std::uint32_t>(minutesRun, 1);
    return state.sessionMinutes;
}

std::vector<std::string> scoringSummary(const SessionCounters& c, Contest contest, bool prefillBonus,
                                        std::uint32_t minutes)
{
    const bool arrl = contest == Contest::ArrlDxCw;
    const std::uint32_t sent = unsignedOf(c.callersSent);
    const std::uint32_t perfect = unsignedOf(c.perfectQsos);
    const std::uint32_t points = unsignedOf(c.totalPoints);
    const std::uint32_t bonus = unsignedOf(c.bonusCount);
    const std::uint64_t elements = std::uint64_t{unsignedOf(c.correctCalls)} + unsignedOf(c.correctNames) +
                                   unsignedOf(c.correctNumbers);
    const std::uint64_t requests = std::uint64_t{unsignedOf(c.callRequests)} + unsignedOf(c.nameRequests) +
                                   unsignedOf(c.numberRequests) + unsignedOf(c.agnRequests);

    std::vector<std::string> lines;
    lines.reserve(34);
    lines.push_back(" ");
    lines.push_back("Scoring summary:");
    lines.push_back("  Available QSOs: " + number(sent));
    lines.push_back("  Correct QSOs: " + number(perfect));
    lines.push_back("  Percent Correct QSOs: " + percentText(perfect, sent));
    lines.push_back(" ");
    // Perfect QSOs per hour, with the product taken in 64 bits: 45 perfect in 30 minutes gives 45
    // * 60 / 30 = 90.
    lines.push_back("  Hourly Rate: " + number(std::uint64_t{perfect} * 60 / std::max<std::uint32_t>(minutes, 1)));
    lines.push_back(" ");
    lines.push_back("  Total QSO Points: " + number(points));
    if (prefillBonus) {
        lines.push_back("  Bonus Names: " + number(bonus));
        // Each bonus name is worth 3 points on top of the QSO points: 10 bonus names and 250
        // points make 280.
        lines.push_back("  Total Points (incl Bonus): " + number(std::uint64_t{bonus} * 3 + points) +
                        " See note 4");
    }
    lines.push_back(" ");
    lines.push_back("  Correct Calls: " + number(unsignedOf(c.correctCalls)));
    // In ARRL DX CW the second exchange element is the report, so the name counter and its fill
    // requests are labelled as such.
    lines.push_back((arrl ? "  Correct Report: " : "  Correct Names: ") + number(unsignedOf(c.correctNames)));
    lines.push_back("  Correct Numbers: " + number(unsignedOf(c.correctNumbers)));
    lines.push_back("  Total Correct Elements: " + number(elements));
    // Each sent caller offers three elements (call, name or report, and number), hence the share
    // is taken against sent times 3.
    lines.push_back("  Percent Correct Elements: " + percentText(elements, std::uint64_t{sent} * 3));
    lines.push_back(" ");
    lines.push_back("  Top Speed on Correct QSOs: " + number(c.speedMaximum));
    // Averages are over perfect QSOs only and drop the remainder: a speed total of 250 over 9
    // perfect QSOs shows 27.
    lines.push_back("  Avg Speed on Correct QSOs: " + number(quotient(c.speedTotal, perfect)));
    lines.push_back(" ");
    lines.push_back("  Highest Pitch on Correct QSOs: " + number(c.pitchMaximum));
    lines.push_back("  Lowest Pitch on Correct QSOs: " + number(c.pitchMinimum));
    lines.push_back("  Avg Pitch on Correct QSOs: " + number(quotient(c.pitchTotal, perfect)));
    lines.push_back(" ");
    lines.push_back("  Highest Volume on Correct QSOs: " + number(c.volumeMaximum) + "%");
    lines.push_back("  Lowest Volume on Correct QSOs: " + number(c.volumeMinimum) + "%");
    lines.push_back("  Avg Volume on Correct QSOs: " + number(quotient(c.volumeTotal, perfect)) + "%");
    lines.push_back(" ");
    lines.push_back("  Call Fill Requests: " + number(unsignedOf(c.callRequests)));
    lines.push_back((arrl ? "  Report Fill Requests: " : "  Name Fill Requests: ") +
                    number(unsignedOf(c.nameRequests)));
    lines.push_back("  Number Fill Requests: " + number(unsignedOf(c.numberRequests)));
    lines.push_back("  Uses of Again: " + number(unsignedOf(c.agnRequests)));
    lines.push_back("  Total Fill Requests including AGN: " + number(requests));
    return lines;
}

void writeScoringSummary(MainState& state, std::uint32_t minutesRun)
{
    const auto lines = scoringSummary(state.counters, state.contest, state.prefillBonus,
                                      rateMinutes(state, minutesRun));
    state.sessionLog.insert(state.sessionLog.end(), lines.begin(), lines.end());
    // The claimed score is counted from the contest's own QSO records and the operator's call, and
    // follows the standard card.
    if (const auto* defined = contest::definedContest(state.contestName))
        state.sessionLog.push_back(contest::claimedScoreLine(
            *defined, contest::claimedScore(*defined, state.counters.contestQsos, state.profile.operatorCall)));
}

} // namespace zpt
