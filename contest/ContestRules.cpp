/*
 * Contest scoring and exchange helpers built on the country table. Calls are upper-cased and
 * reduced to prefixes or countries. Exchange templates get their {…} fields filled by plain text
 * replacement. A log is scored by summing per-QSO points over the first counted QSO with each
 * call, then multiplying by the distinct multipliers. Header and summary lines are formatted from
 * the definition's captions and a ClaimedScore.
 */
#include "contest/ContestRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "contest/Countries.h"
#include "core/Utility.h"

namespace zpt::contest {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that itself contains the
    // pattern is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Letters and digits up to and including the last digit.
std::string prefixOf(std::string_view call)
{
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < call.size(); ++i)
        if (isDigit(call[i]))
            last = i;
    // A call without any digit takes its first two characters and a 0, so "RAEM" gives "RA0" and
    // "K" gives "K0".
    if (last == std::string_view::npos)
        return std::string(call.substr(0, std::min<std::size_t>(2, call.size()))) + "0";
    return std::string(call.substr(0, last + 1));
}

} // namespace

std::optional<std::int64_t> cutNumberValue(std::string_view text, std::string_view cutLetters)
{
    // At most 12 characters keeps the value below 10^12, far inside int64_t.
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    bool sawDigit = false;
    std::int64_t value = 0;
    for (char c : text) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int digit = 0;
        if (isDigit(u)) {
            digit = u - '0';
            sawDigit = true;
        } else if (cutLetters.find(u) != std::string_view::npos) {
            // Only letters listed in cutLetters are accepted. N counts 9, A counts 1, and any
            // other accepted letter counts 0; "5NN" builds 5, 59, 599.
            digit = u == 'N' ? 9 : u == 'A' ? 1 : 0;
        } else {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (!sawDigit)
        return std::nullopt;
    return value;
}

std::string cutNumberText(std::string_view digits)
{
    std::string out(digits);
    for (char& c : out)
        c = c == '0' ? 'T' : c == '9' ? 'N' : c;
    return out;
}

std::string wpxPrefix(std::string_view call)
{
    const SplitCall split = splitCall(call);
    if (split.home.empty())
        return {};
    const std::string& other = split.worked;
    if (other.empty())
        return prefixOf(split.home);
    // A lone portable digit replaces the last digit of the home prefix: "W1AW/4" has prefix "W1"
    // and becomes "W4".
    if (other.size() == 1 && isDigit(other[0])) {
        std::string prefix = prefixOf(split.home);
        if (!prefix.empty() && isDigit(prefix.back()))
            prefix.back() = other[0];
        return prefix;
    }
    // A prefix part with a digit is cut at its last digit ("VP2E" gives "VP2"); one without a
    // digit gets a 0 ("DL" gives "DL0").
    const bool hasDigit = std::any_of(other.begin(), other.end(), isDigit);
    return hasDigit ? prefixOf(other) : other + "0";
}

bool isNorthAmerican(std::string_view rawCall)
{
    const std::string call = toUpperAscii(rawCall);
    if (call.empty())
        return false;
    // The country table knows the K and N prefixes that lie outside North
    // America (KG4, KH2, KP4 ...) and the ones inside it (KG5ABC is an
    // ordinary US call). Hawaii takes part as North American by custom.
    if (const auto country = countryOf(call))
        return country->continent == Continent::NorthAmerica || country->name == "Hawaii";
    // A call worked from elsewhere ("DL/K1ABC") belongs where it is.
    const auto slash = call.find('/');
    std::string_view home = call;
    // Only a slash in the first half marks a prefix written before the call. "DL/K1ABC" has its
    // slash at 2 of 8, so home becomes "DL"; "K1ABC/P" keeps the whole text.
    if (slash != std::string::npos && slash < call.size() / 2)
        home = std::string_view(call).substr(0, slash);
    const char first = home[0];
    // A lone K, N or W counts as North American; longer ones do too unless they start with KG or
    // KH.
    if (first == 'K' || first == 'N' || first == 'W')
        return home.size() < 2 || !(home[0] == 'K' && (home[1] == 'G' || home[1] == 'H'));
    if (home.size() < 2)
        return false;
    const std::string two(home.substr(0, 2));
    // A followed by A through L counts ("AA" to "AL"); any other A prefix does not.
    if (first == 'A')
        return two[1] >= 'A' && two[1] <= 'L';
    // Any remaining call counts only when its first two characters equal one of these twelve.
    static const std::array<const char*, 12> northAmerican{"VE", "VA", "VO", "VY", "XE", "XF", "CY",
                                                           "CF", "CG", "CJ", "CK", "VB"};
    return std::any_of(northAmerican.begin(), northAmerican.end(), [&two](const char* p) { return two == p; });
}

std::string operatorExchange(const ContestDefinition& contest, std::string_view name, std::string_view number,
                             std::string_view state, std::string_view call)
{
    std::string text = contest.exchange1;
    // The blank goes between the two parts only when both are non-empty, so a contest with only
    // exchange2 gets no leading blank.
    if (!contest.exchange2.empty())
        text += (text.empty() ? "" : " ") + contest.exchange2;
    return operatorText(text, name, number, state, call);
}

std::string operatorText(std::string_view original, std::string_view name, std::string_view number,
                         std::string_view state, std::string_view call)
{
    std::string text(original);
    replaceAll(text, "{name}", name);
    replaceAll(text, "{number}", number);
    replaceAll(text, "{state}", state);
    replaceAll(text, "{call}", call);
    return text;
}

std::string withSerial(std::string_view text, int serial)
{
    std::string out(text);
    replaceAll(out, "{serial}", std::to_string(serial));
    return out;
}

int qsoPoints(const ContestDefinition& contest, std::string_view call, std::string_view operatorCall)
{
    // Under the continent rule the points depend on both calls through continentPoints; any other
    // rule gives the contest's fixed points value.
    if (contest.pointsRule == PointsRule::Continent)
        return continentPoints(call, operatorCall);
    return contest.points;
}

ClaimedScore claimedScore(const ContestDefinition& contest, const std::vector<ContestQso>& log,
                          std::string_view operatorCall)
{
    ClaimedScore score;
    std::set<std::string> calls;
    std::set<std::string> multipliers;
    for (const auto& qso : log) {
        // An uncounted QSO is skipped before its call enters the set, so it does not block a later
        // counted QSO with the same call. A repeated call, compared upper-cased, adds no points
        // and no multiplier.
        if (!qso.counted || !calls.insert(toUpperAscii(qso.call)).second)
            continue;
        score.qsoPoints += qsoPoints(contest, qso.call, operatorCall);
        // Multipliers are upper-cased before counting, so "ma" and "MA" are one; an empty
        // multiplier field adds none.
        if (contest.multiplier != MultiplierKind::None && !qso.multiplier.empty())
            multipliers.insert(toUpperAscii(qso.multiplier));
    }
    score.multipliers = static_cast<std::int64_t>(multipliers.size());
    // With multipliers, the points are multiplied by their count. 9 points and 2 multipliers give
    // 18, while 9 points with no multiplier logged give 0.
    score.score = contest.multiplier == MultiplierKind::None ? score.qsoPoints : score.qsoPoints * score.multipliers;
    return score;
}

std::string logHeaderLine(const ContestDefinition& contest)
{
    // Each caption is cut to its column width, upper-cased, and has its blanks turned into dashes,
    // then it is padded with dashes: "Name" at 13 gives "NAME---------".
    const auto heading = [](const std::string& caption, std::size_t length) {
        std::string text = toUpperAscii(caption.substr(0, length));
        std::replace(text.begin(), text.end(), ' ', '-');
        return text + std::string(length - text.size(), '-');
    };
    // The captions appear twice around the colon: at widths 13 and 9 before it, and 11 and 13
    // after it.
    return "---DATE----UTC--CALL----------" + heading(contest.caption1, 13) + heading(contest.caption2, 9) +
           ":CALL--------" + heading(contest.caption1, 11) + heading(contest.caption2, 13) + "PTS--PITCH--SPEED--VOL%";
}

std::string claimedScoreLine(const ContestDefinition& contest, const ClaimedScore& score)
{
    // The result reads "  Claimed score: 18 (9 QSO points x 2 multipliers)", without the
    // multiplier part when the contest has none.
    std::string line = "  Claimed score: " + std::to_string(score.score);
    if (contest.multiplier == MultiplierKind::None)
        return line + " (" + std::to_string(score.qsoPoints) + " QSO points)";
    return line + " (" + std::to_string(score.qsoPoints) + " QSO points x " + std::to_string(score.multipliers) +
           " multipliers)";
}

} // namespace zpt::contest
