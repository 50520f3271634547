/*
 * Reads and judges free-text log entries for a contest described by a ContestDefinition.
 * readContestEntry splits the upper-cased entry at blanks, takes the last call-like token as the
 * call, then hands the remaining tokens to fields by kind; classifyContestEntry and
 * judgeContestQso both read through it, so Enter and judging see the same values. judgeContestQso
 * compares each field with the caller's values from callerFieldValues, builds the review line and
 * marks, passes them to closeJudgedQso and appends the QSO to counters.contestQsos, whose size
 * also numbers the serials sent. applyContestExchange, withOwnSerial and classifyEntryFor fall
 * back to built-in behaviour when state.contestName names no defined contest.
 */
#include "engine/ContestJudge.h"

#include <algorithm>

#include "contest/ContestRules.h"
#include "core/Utility.h"
#include "engine/Finders.h"
#include "engine/OperatorProfile.h"

namespace zpt {
namespace {

using contest::ContestDefinition;
using contest::ContestField;
using contest::FieldKind;

// Each mark fills 11 columns; wrongMark keeps at most 10 characters of the true value so the "*"
// always fits.
constexpr std::size_t markWidth = 11;

// Only ' ' splits, and runs of blanks give no empty tokens: "  A  B " gives {"A", "B"}.
std::vector<std::string> blankSeparated(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (text[begin] == ' ') {
            ++begin;
            continue;
        }
        std::size_t end = text.find(' ', begin);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return out;
}

bool allDigits(const std::string& t)
{
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool allLetters(const std::string& t)
{
    // Upper case only; tokens reach this test already upper-cased by readContestEntry.
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Digits, then letters: "2A", "12F".
bool isClassToken(const std::string& t)
{
    // "12F": the first non-digit is 'F', neither at the start nor the end, length 3, the rest
    // letters, so a class. "F12" fails (no leading digit), "12" fails (no letter), "2A3" fails
    // (digit after a letter).
    const auto firstLetter = std::find_if(t.begin(), t.end(), [](char c) { return c < '0' || c > '9'; });
    return firstLetter != t.begin() && firstLetter != t.end() && t.size() <= 5 &&
           std::all_of(firstLetter, t.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The order kinds are read in: the most particular first, so a state is not
// taken for a name, nor a report for a serial number.
int readingRank(const ContestField& f)
{
    // A call field ranks -1, so the rank loop of readContestEntry never fills it; the call is
    // found separately.
    switch (f.kind) {
    case FieldKind::Report: return 0;
    case FieldKind::List: return 1;
    case FieldKind::Class: return 2;
    case FieldKind::Number:
    case FieldKind::Cut: return 3;
    case FieldKind::Text: return 4;
    case FieldKind::Call: break;
    }
    return -1;
}

bool tokenFits(const ContestField& f, const std::string& token)
{
    switch (f.kind) {
    // With T and N read as 0 and 9, both "599" and "5NN" fit; "579" does not.
    case FieldKind::Report: return contest::cutNumberValue(token, "TN") == 599;
    case FieldKind::List:
        // A list field takes one of its own values or, when alsoNumber is set, any run of digits.
        return std::find(f.values.begin(), f.values.end(), token) != f.values.end() || (f.alsoNumber && allDigits(token));
    case FieldKind::Class: return isClassToken(token);
    case FieldKind::Number: return allDigits(token);
    case FieldKind::Cut: return contest::cutNumberValue(token, f.cutLetters).has_value();
    case FieldKind::Text: return allLetters(token);
    case FieldKind::Call: break;
    }
    return false;
}

// Callers send T and N for 0 and 9 whatever the contest's own letters are.
std::optional<std::int64_t> numberOf(const ContestField& f, const std::string& text)
{
    return contest::cutNumberValue(text, f.kind == FieldKind::Cut ? f.cutLetters + "TN" : std::string("TN"));
}

// How a caller's value shows in a mark: a number as its digits.
std::string shownTruth(const ContestField& f, const std::string& truth)
{
    // A number shows by its value, so a caller's "007" shows as "7"; text that does not read as a
    // number shows as it is.
    if (f.kind == FieldKind::Number || f.kind == FieldKind::Cut)
        if (const auto n = numberOf(f, truth))
            return std::to_string(*n);
    return truth;
}

std::string wrongMark(const std::string& trueValue)
{
    return boundedCopy(trueValue, markWidth - 1) + "*";
}

bool typedField(const ContestField& f)
{
    return f.kind != FieldKind::Call;
}

} // namespace

ReadEntry readContestEntry(const ContestDefinition& contest, const std::string& entry)
{
    ReadEntry read;
    read.values.resize(contest.fields.size());
    // Upper-cased once here so list values, letter tests and the call all compare in upper case.
    std::vector<std::string> tokens = blankSeparated(toUpperAscii(entry));
    std::vector<bool> taken(tokens.size(), false);
    // Searched from the end, so the last call-like token is the call; only that one token is
    // taken.
    for (std::size_t i = tokens.size(); i-- > 0;)
        if (isCallSign(tokens[i])) {
            read.call = boundedCopy(tokens[i], width::call);
            taken[i] = true;
            break;
        }
    // Ranks in order, fields of a rank from last to first, tokens from last to first. With two
    // Number fields and "K1ABC 5 12", the last field takes "12" and the first "5", so token order
    // matches field order.
    for (int rank = 0; rank <= 4; ++rank)
        for (std::size_t f = contest.fields.size(); f-- > 0;) {
            const ContestField& field = contest.fields[f];
            if (readingRank(field) != rank)
                continue;
            for (std::size_t i = tokens.size(); i-- > 0;)
                if (!taken[i] && tokenFits(field, tokens[i])) {
                    read.values[f] = tokens[i];
                    taken[i] = true;
                    break;
                }
        }
    return read;
}

EntryClass classifyContestEntry(const ContestDefinition& contest, const std::string& entry)
{
    if (trimmedText(entry).empty())
        return EntryClass::Empty;
    const ReadEntry read = readContestEntry(contest, entry);
    // A column of optional fields only (a report) counts as there, as in the
    // built-in contest whose report is never typed.
    const auto columnThere = [&](int column) {
        for (std::size_t f = 0; f < contest.fields.size(); ++f) {
            const ContestField& field = contest.fields[f];
            // Call and optional fields are skipped, so a column with only optional fields always
            // counts as there.
            if (field.column == column && typedField(field) && !field.optional && read.values[f].empty())
                return false;
        }
        return true;
    };
    return entryClassOf(!read.call.empty(), columnThere(1), columnThere(2));
}

std::vector<std::string> callerFieldValues(const ContestDefinition& contest, const std::string& exchange1,
                                           const std::string& exchange2)
{
    std::vector<std::string> values(contest.fields.size());
    for (int column : {1, 2}) {
        const auto words = blankSeparated(toUpperAscii(column == 1 ? exchange1 : exchange2));
        std::size_t next = 0;
        // Fewer words than fields leaves the later fields empty; extra words are dropped.
        for (std::size_t f = 0; f < contest.fields.size() && next < words.size(); ++f)
            if (contest.fields[f].column == column)
                values[f] = words[next++];
    }
    return values;
}

bool fieldRight(const ContestField& field, const std::string& typed, const std::string& truth)
{
    // A report is not judged, and the call is compared by judgeContestQso itself.
    if (field.kind == FieldKind::Report || field.kind == FieldKind::Call)
        return true;
    const bool numeric = field.kind == FieldKind::Number || field.kind == FieldKind::Cut ||
                         (field.kind == FieldKind::List && field.alsoNumber);
    // Compared by value only when both sides read as numbers, so "012" matches "12"; otherwise,
    // and for an empty typed value, the texts are compared.
    if (numeric && !typed.empty()) {
        const auto a = numberOf(field, typed);
        const auto b = numberOf(field, truth);
        if (a && b)
            return *a == *b;
    }
    return equalsIgnoreCase(typed, truth);
}

std::optional<JudgedQso> judgeContestQso(const ContestDefinition& contest, const std::string& entry,
                                         MainState& state, OperatorProfile& profile, DateTime utc, bool dupe)
{
    // Without a caller nothing is judged and no counter or log flag changes.
    if (profile.callerCall.empty())
        return std::nullopt;
    SessionCounters& counters = state.counters;
    markLogChanged(state);

    const std::string timestamp = formatDateTime("yyyy-mm-dd hhnn", utc);
    const ReadEntry read = readContestEntry(contest, entry);
    const auto truths = callerFieldValues(contest, profile.callerExchange1, profile.callerExchange2);

    // Index 0 is column 1, index 1 column 2, so each typed field's column must be 1 or 2. right
    // starts true, so a column with no typed field counts as right.
    std::string copied[2];
    std::string truthShown[2];
    bool right[2] = {true, true};
    for (std::size_t f = 0; f < contest.fields.size(); ++f) {
        const ContestField& field = contest.fields[f];
        if (!typedField(field))
            continue;
        const int c = field.column - 1;
        std::string value = read.values[f];
        // The copied text always shows 599 for a report, whatever was typed, in line with
        // fieldRight.
        if (field.kind == FieldKind::Report)
            value = "599";
        if (!value.empty())
            copied[c] += (copied[c].empty() ? "" : " ") + value;
        const std::string shown = shownTruth(field, truths[f]);
        if (!shown.empty())
            truthShown[c] += (truthShown[c].empty() ? "" : " ") + shown;
        right[c] = right[c] && fieldRight(field, read.values[f], truths[f]);
    }

    const std::string paddedCall = padToWidth(read.call, width::call);
    const std::string paddedExchange1 = padToWidth(copied[0], width::name);
    const std::string paddedExchange2 = padToWidth(copied[1], width::number);
    std::string line = timestamp + " " + paddedCall + " " + paddedExchange1 + " " + paddedExchange2 + "  : ";

    const bool callRight = equalsIgnoreCase(read.call, profile.callerCall);
    counters.correctCalls += callRight ? 1 : 0;
    counters.correctNames += right[0] ? 1 : 0;
    counters.correctNumbers += right[1] ? 1 : 0;
    const bool perfect = callRight && right[0] && right[1];
    // Points only for a perfect QSO; closeJudgedQso further sets them to 0 for a dupe and adds
    // them to totalPoints.
    const int points = perfect ? contest::qsoPoints(contest, read.call, profile.operatorCall) : 0;

    // The exchange 2 mark is not upper-cased, unlike the other two.
    const QsoMarks marks{toUpperAscii(padToWidth(callRight ? "OK" : wrongMark(profile.callerCall), markWidth)),
                         toUpperAscii(padToWidth(right[0] ? "OK" : wrongMark(truthShown[0]), markWidth)),
                         padToWidth(right[1] ? "OK" : wrongMark(truthShown[1]), markWidth)};
    JudgedQso judged = closeJudgedQso(state, profile, timestamp, line, marks, points, perfect, dupe);

    ContestQso scored;
    scored.call = read.call;
    // Imperfect QSOs are still listed, with counted false, so they advance the serial.
    scored.counted = perfect;
    switch (contest.multiplier) {
    case contest::MultiplierKind::None: break;
    case contest::MultiplierKind::Call: scored.multiplier = read.call; break;
    case contest::MultiplierKind::Prefix: scored.multiplier = contest::wpxPrefix(read.call); break;
    case contest::MultiplierKind::Field:
        for (std::size_t f = 0; f < contest.fields.size(); ++f)
            if (equalsIgnoreCase(contest.fields[f].id, contest.multiplierField))
                scored.multiplier = read.values[f];
        break;
    }
    counters.contestQsos.push_back(scored);

    judged.copiedCall = read.call;
    judged.copiedExchange1 = copied[0];
    judged.copiedExchange2 = copied[1];
    judged.callRight = callRight;
    judged.exchange1Right = right[0];
    judged.exchange2Right = right[1];
    LoggedQsoRow& row = judged.row;
    // The size after the push, so the first QSO carries 1; withOwnSerial adds 1 to the size before
    // the push, so the serial sent while working equals the one logged.
    const int serial = static_cast<int>(counters.contestQsos.size());
    const auto sent = [&](const std::string& text) {
        return contest::withSerial(contest::operatorText(text, profile.operatorName, profile.operatorNumber,
                                                         profile.operatorStateProvince, profile.operatorCall),
                                   serial);
    };
    row.sentName = sent(contest.exchange1);
    row.sentNumber = sent(contest.exchange2);
    row.rcvdCall = paddedCall;
    row.rcvdName = paddedExchange1;
    row.rcvdNumber = paddedExchange2;
    return judged;
}

void applyContestExchange(MainState& state)
{
    const auto* defined = contest::definedContest(state.contestName);
    // No defined contest: the exchange from the operator window is left untouched.
    if (defined == nullptr)
        return;
    OperatorProfile& p = state.profile;
    // Cut to width::text before the prepared messages are rebuilt from it.
    p.exchangeText = boundedCopy(
        contest::operatorExchange(*defined, p.operatorName, p.operatorNumber, p.operatorStateProvince, p.operatorCall),
        width::text);
    buildPreparedMessages(p);
}

std::string withOwnSerial(const MainState& state, const std::string& message)
{
    if (contest::definedContest(state.contestName) == nullptr)
        return message;
    return contest::withSerial(message, static_cast<int>(state.counters.contestQsos.size()) + 1);
}

EntryClass classifyEntryFor(const std::string& entry, const MainState& state)
{
    // A defined contest with this name takes precedence over the built-in contest in
    // state.contest.
    if (const auto* defined = contest::definedContest(state.contestName))
        return classifyContestEntry(*defined, entry);
    return classifyEntry(entry, state.contest);
}

} // namespace zpt
