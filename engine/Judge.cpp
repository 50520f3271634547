#include "engine/Judge.h"

#include <algorithm>
#include <string_view>

#include "contest/ContestDefinition.h"
#include "engine/ContestJudge.h"
#include "engine/Finders.h"
#include "core/Utility.h"

namespace zpt {
namespace {

constexpr std::size_t markWidth = 11;
constexpr const char* errorMarker = "*";
constexpr const char* markRight = "OK";
constexpr const char* markBonus = "OK+Bonus";
constexpr const char* arrlReport = "599";
constexpr const char* arrlKilowattCopied = "1000";

// The ways a kilowatt is written: typed by the user, or shipped in the power list.
bool isKilowatt(std::string_view text)
{
    return equalsIgnoreCase(text, "KW") || equalsIgnoreCase(text, "1K");
}

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool isBlankOrControlOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), isBlankOrControl);
}

// The ARRL power copied from the upper-cased entry: the last number that is not
// a typed report (in "DL1ABC 599 KW" the "599" is the report, not the power),
// else "1000" for a kilowatt written as a word of its own ("KW" or "1K"). Both
// classifying and judging read the power this way, so an entry Enter takes as
// complete is judged with the power it was taken for.
std::string copiedPower(const std::string& upper)
{
    std::string numbers = upper;
    bool kilowatt = false;
    std::size_t begin = 0;
    while (begin < numbers.size()) {
        std::size_t end = numbers.find(' ', begin);
        if (end == std::string::npos)
            end = numbers.size();
        const std::string_view token = std::string_view(numbers).substr(begin, end - begin);
        kilowatt = kilowatt || isKilowatt(token);
        if (token == arrlReport)
            numbers.replace(begin, end - begin, end - begin, ' ');
        begin = end + 1;
    }
    std::string power = numberFinder(numbers, width::number);
    if (power.empty() && kilowatt)
        power = arrlKilowattCopied;
    return power;
}

// The true value of a wrong field, cut so the marker always fits the mark: the
// log viewer finds wrong QSOs by that marker, so it must never be dropped.
std::string wrongMark(const std::string& trueValue)
{
    return boundedCopy(trueValue, markWidth - 1) + errorMarker;
}

// Caller statistics read the stored decimal texts; anything that is not a
// number counts as 0, and a sign cannot wrap the unsigned figures round.
std::uint32_t statisticValue(const std::string& text)
{
    return static_cast<std::uint32_t>(std::max(0, decimalToInt(text)));
}

void addCallerStatistics(SessionCounters& counters, const OperatorProfile& profile)
{
    addPerfectQsoStatistics(counters, statisticValue(profile.callerSpeed), statisticValue(profile.callerPitch),
                            statisticValue(profile.callerVolume));
}

} // namespace

void addPerfectQsoStatistics(SessionCounters& counters, std::uint32_t speed, std::uint32_t pitch, std::uint32_t volume)
{
    counters.speedMaximum = std::max(counters.speedMaximum, speed);
    counters.speedTotal += speed;
    counters.pitchMaximum = std::max(counters.pitchMaximum, pitch);
    counters.pitchMinimum = std::min(counters.pitchMinimum, pitch);
    counters.pitchTotal += pitch;
    counters.volumeMaximum = std::max(counters.volumeMaximum, volume);
    counters.volumeMinimum = std::min(counters.volumeMinimum, volume);
    counters.volumeTotal += volume;
    ++counters.perfectQsos;
}

JudgedQso closeJudgedQso(MainState& state, OperatorProfile& profile, const std::string& timestamp,
                         const std::string& line, const QsoMarks& marks, int points, bool perfect, bool dupe)
{
    if (dupe)
        points = 0;
    std::string closed = line + marks.call + marks.exchange1 + marks.exchange2 + std::to_string(points);
    closed += "    " + profile.callerPitch + "    " + profile.callerSpeed + "      " + profile.callerVolume;
    closed = boundedCopy(closed, width::reviewLine);

    SessionCounters& counters = state.counters;
    if (perfect && !dupe)
        addCallerStatistics(counters, profile);
    counters.totalPoints += points;
    state.sessionLog.push_back(closed);
    state.exchangeSent = false;
    profile.prefilledName.clear();

    JudgedQso judged;
    judged.reviewLine = closed;
    judged.points = points;
    judged.dupe = dupe;
    const std::size_t blank = timestamp.find(' ');
    judged.row.date = timestamp.substr(0, blank);
    judged.row.utc = timestamp.substr(blank + 1);
    judged.row.sentCall = profile.operatorCall;
    return judged;
}

EntryClass entryClassOf(bool hasCall, bool hasExchange1, bool hasExchange2)
{
    if (hasCall && hasExchange1 && hasExchange2)
        return EntryClass::Complete;
    if (hasCall && hasExchange1)
        return EntryClass::CallAndExchange1;
    if (hasCall && hasExchange2)
        return EntryClass::CallAndExchange2;
    if (hasCall)
        return EntryClass::CallOnly;
    if (hasExchange1 && hasExchange2)
        return EntryClass::BothExchanges;
    if (hasExchange1)
        return EntryClass::Exchange1Only;
    if (hasExchange2)
        return EntryClass::Exchange2Only;
    return EntryClass::Empty;
}

EntryClass classifyEntry(const std::string& entry, Contest contest)
{
    if (isBlankOrControlOnly(entry))
        return EntryClass::Empty;

    // The same upper-cased text and the same power rule as judging.
    const std::string upper = toUpperAscii(entry);
    const bool arrl = contest == Contest::ArrlDxCw;
    const bool hasCall = !callFinder(upper, width::call).empty();
    // The report is never typed in ARRL DX CW: it always counts as there.
    const bool hasExchange1 = arrl || !nameFinder(upper, width::name).empty();
    const bool hasExchange2 = !(arrl ? copiedPower(upper) : numberFinder(upper, width::number)).empty();

    return entryClassOf(hasCall, hasExchange1, hasExchange2);
}

std::optional<JudgedQso> judgeQso(const std::string& entry, MainState& state, OperatorProfile& profile, DateTime utc,
                                  bool dupe)
{
    // With no caller sent there is nothing to judge against; empty copied fields
    // would otherwise match the empty caller and score a perfect QSO.
    if (profile.callerCall.empty())
        return std::nullopt;
    if (const auto* defined = contest::definedContest(state.contestName))
        return judgeContestQso(*defined, entry, state, profile, utc, dupe);

    const bool arrl = state.contest == Contest::ArrlDxCw;
    SessionCounters& counters = state.counters;
    markLogChanged(state);

    const std::string timestamp = formatDateTime("yyyy-mm-dd hhnn", utc);

    const std::string upper = toUpperAscii(entry);
    const std::string copiedCall = callFinder(upper, width::call);
    const std::string copiedExchange1 = arrl ? std::string(arrlReport) : nameFinder(upper, width::name);
    const std::string copiedExchange2 = arrl ? copiedPower(upper) : numberFinder(upper, width::number);

    const std::string paddedCall = padToWidth(copiedCall, width::call);
    const std::string paddedExchange1 = padToWidth(copiedExchange1, width::name);
    const std::string paddedExchange2 = padToWidth(copiedExchange2, width::number);

    std::string line = timestamp + " " + paddedCall + " " + paddedExchange1 + " " + paddedExchange2 + "  : ";
    int points = 0;

    std::string callMark;
    if (equalsIgnoreCase(copiedCall, profile.callerCall)) {
        callMark = markRight;
        ++points;
        ++counters.correctCalls;
    } else {
        callMark = wrongMark(profile.callerCall);
    }

    std::string exchange1Mark;
    if (arrl) {
        exchange1Mark = markRight;
        ++points;
        ++counters.correctNames;
    } else if (equalsIgnoreCase(copiedExchange1, profile.callerName)) {
        exchange1Mark = markRight;
        ++points;
        ++counters.correctNames;
        // Only a name the user had actually typed when the bonus window closed
        // earns the bonus, never an empty one matching an empty caller name.
        if (!profile.prefilledName.empty() && equalsIgnoreCase(copiedExchange1, profile.prefilledName)) {
            exchange1Mark = markBonus;
            ++counters.bonusCount;
        }
    } else {
        exchange1Mark = wrongMark(profile.callerName);
    }

    std::string exchange2Mark;
    const bool kilowattCopied =
        arrl && isKilowatt(profile.callerNumber) && copiedExchange2 == arrlKilowattCopied;
    if (equalsIgnoreCase(copiedExchange2, profile.callerNumber) || kilowattCopied) {
        exchange2Mark = markRight;
        ++points;
        ++counters.correctNumbers;
    } else {
        exchange2Mark = wrongMark(profile.callerNumber);
    }

    const QsoMarks marks{toUpperAscii(padToWidth(callMark, markWidth)),
                         toUpperAscii(padToWidth(exchange1Mark, markWidth)), padToWidth(exchange2Mark, markWidth)};
    JudgedQso judged = closeJudgedQso(state, profile, timestamp, line, marks, points, points == 3, dupe);
    judged.copiedCall = copiedCall;
    judged.copiedExchange1 = copiedExchange1;
    judged.copiedExchange2 = copiedExchange2;
    judged.callRight = callMark == markRight;
    judged.exchange1Right = exchange1Mark == markRight || exchange1Mark == markBonus;
    judged.exchange2Right = exchange2Mark == markRight;
    judged.bonus = exchange1Mark == markBonus;
    LoggedQsoRow& row = judged.row;
    row.sentName = arrl ? std::string(arrlReport) : profile.operatorName;
    row.sentNumber = arrl ? profile.operatorStateProvince : profile.operatorNumber;
    row.rcvdCall = paddedCall;
    row.rcvdName = arrl ? std::string(arrlReport) : paddedExchange1;
    row.rcvdNumber = paddedExchange2;
    return judged;
}

} // namespace zpt
