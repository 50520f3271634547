/*
 * Turns log files the program saved back into history records. parseSessionLog reads a start line
 * and a contest header line, then review lines, pause and stop lines and the scoring summary, and
 * totals the session as it goes. importSavedLogs reads each file and skips content the history
 * already holds. It groups the parsed logs by contest and start minute, and writes the most
 * complete of each group with the keys of all its files, replacing a less complete earlier import.
 * savedLogFiles gathers the candidate files, and LogImportReport::text sums up what happened.
 */
#include "session/LogImport.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "core/TextFile.h"
#include "core/Utility.h"
#include "engine/Judge.h"

namespace zpt {
namespace {

// These are the two shapes a log's first line can take: an open-ended start, or a timed start
// whose minutes sit between timedStart and timedStartMiddle.
constexpr const char* openEndedStart = "Open-ended session started at: ";
constexpr const char* timedStart = "Session of ";
constexpr const char* timedStartMiddle = " minute duration started at: ";

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Returns false rather than reading past the end when the run would go beyond the text, so the
// iterators below stay inside the string.
bool digitsAt(const std::string& text, std::size_t pos, std::size_t count)
{
    if (pos + count > text.size())
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos),
                       text.begin() + static_cast<std::ptrdiff_t>(pos + count),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "yyyy-mm-dd hhnn" at pos.
std::optional<DateTime> logTimeAt(const std::string& text, std::size_t pos)
{
    // The whole 15-character shape is checked before any stoi, so stoi only ever sees digits. The
    // day is checked only against 1 to 31, not against the month's length; an hhnn of 0930 reads
    // as 9:30.
    if (!digitsAt(text, pos, 4) || text.size() < pos + 15 || text[pos + 4] != '-' || !digitsAt(text, pos + 5, 2) ||
        text[pos + 7] != '-' || !digitsAt(text, pos + 8, 2) || text[pos + 10] != ' ' || !digitsAt(text, pos + 11, 4))
        return std::nullopt;
    auto number = [&text, pos](std::size_t at, std::size_t n) { return std::stoi(text.substr(pos + at, n)); };
    CivilTime t;
    t.year = number(0, 4);
    t.month = number(5, 2);
    t.day = number(8, 2);
    t.hour = number(11, 2);
    t.minute = number(13, 2);
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59)
        return std::nullopt;
    return encodeDateTime(t);
}

std::optional<DateTime> timeAfter(const std::string& line, std::string_view prefix)
{
    if (!startsWith(line, prefix))
        return std::nullopt;
    return logTimeAt(line, prefix.size());
}

// Returns empty when the column starts past the line's end. substr clamps the length, so a short
// last field is simply cut shorter.
std::string cut(const std::string& line, std::size_t from, std::size_t length)
{
    return from < line.size() ? trimmedText(std::string_view(line).substr(from, length)) : std::string();
}

struct Mark {
    bool right = false;
    bool bonus = false;
    std::string trueValue;
};

// A mark other than OK carries the value the caller really sent. A trailing '*' on it is dropped,
// so it never becomes part of that value.
Mark readMark(const std::string& text)
{
    if (text == "OK")
        return {true, false, {}};
    if (text == "OK+BONUS" || text == "OK+Bonus")
        return {true, true, {}};
    std::string value = text;
    if (!value.empty() && value.back() == '*')
        value.pop_back();
    return {false, false, value};
}

// A QSO review line: time, the three copied fields, ":" in its column, three
// marks, the points, then pitch, speed and volume.
std::optional<QsoRecord> parseReviewLine(const std::string& line)
{
    // Rejects anything that is not a review line. The line must reach column 90, with ':' at
    // column 52 and a digit at column 90 for the points.
    if (line.size() < 91 || line[52] != ':' || !std::isdigit(static_cast<unsigned char>(line[90])))
        return std::nullopt;
    const auto logged = logTimeAt(line, 0);
    if (!logged)
        return std::nullopt;
    QsoRecord q;
    q.logged = *logged;
    // The fields sit in fixed columns: call from 16 (13 wide), first exchange from 30 (13 wide),
    // second from 44 (6 wide). The three marks follow at 54, 66 and 78, each 12 wide.
    q.typed = {cut(line, 16, 13), cut(line, 30, 13), cut(line, 44, 6)};
    const Mark marks[3] = {readMark(cut(line, 54, 12)), readMark(cut(line, 66, 12)), readMark(cut(line, 78, 12))};
    q.callRight = marks[0].right;
    q.exchange1Right = marks[1].right;
    q.exchange2Right = marks[2].right;
    // Only the first exchange's mark carries the bonus.
    q.bonus = marks[1].bonus;
    // What was sent is rebuilt field by field. A right field was typed as sent; a wrong one has
    // the sent value in its mark.
    q.sent = {q.callRight ? q.typed.call : marks[0].trueValue, q.exchange1Right ? q.typed.exchange1 : marks[1].trueValue,
              q.exchange2Right ? q.typed.exchange2 : marks[2].trueValue};
    // Only the one character at column 90 is read as the points.
    q.points = line[90] - '0';
    // Pitch, speed and volume follow as whitespace-separated words; any that is missing is left as
    // an empty string.
    std::istringstream rest(line.substr(91));
    std::string pitch, speed, level;
    rest >> pitch >> speed >> level;
    q.pitch = decimalToInt(pitch);
    q.speed = decimalToInt(speed);
    q.level = decimalToInt(level);
    return q;
}

std::int32_t numberAfter(const std::string& line, std::string_view prefix)
{
    return decimalToInt(std::string_view(line).substr(prefix.size()));
}

// "a - b ..." after the prefix.
void rangeAfter(const std::string& line, std::string_view prefix, std::int32_t& low, std::int32_t& high)
{
    // The low end is the leading number. The high end stays 0 when there is no " - " in the rest
    // of the line.
    const std::string rest = line.substr(prefix.size());
    low = decimalToInt(rest);
    const auto dash = rest.find(" - ");
    high = dash == std::string::npos ? 0 : decimalToInt(std::string_view(rest).substr(dash + 3));
}

void addPerfect(SessionCounters& t, const QsoRecord& q)
{
    // Negative values become 0 before the unsigned conversion, so -5 does not wrap around to a
    // huge number.
    auto value = [](std::int32_t v) { return static_cast<std::uint32_t>(std::max(0, v)); };
    addPerfectQsoStatistics(t, value(q.speed), value(q.pitch), value(q.level));
}

// The same bytes give the same key, whatever the file is called.
std::string contentKey(const std::string& bytes)
{
    // Each byte is XORed into a 64-bit hash, which is then multiplied by a fixed multiplier. The
    // key is the hash as 16 hex digits, a dash and the byte count, so two keys match only when
    // both hash and length do.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(hash), bytes.size());
    return text;
}

std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // A final newline ends the loop without adding an empty line after it: "a\nb\n" gives "a" and
    // "b", while blank lines inside are kept. A trailing '\r' is cut, so files with CRLF endings
    // read the same.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::string fileNameOf(const std::string& path)
{
    // Only '/' counts as a separator.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<ParsedLog> parseSessionLog(const std::vector<std::string>& lines)
{
    // A log needs at least its start line and its header line.
    if (lines.size() < 2)
        return std::nullopt;
    ParsedLog log;
    SessionRecord& s = log.session;
    const std::string& first = lines[0];
    if (auto t = timeAfter(first, openEndedStart)) {
        s.started = *t;
        s.openEnded = true;
    } else if (startsWith(first, timedStart)) {
        const auto middle = first.find(timedStartMiddle);
        if (middle == std::string::npos)
            return std::nullopt;
        const auto t2 = logTimeAt(first, middle + std::string_view(timedStartMiddle).size());
        if (!t2)
            return std::nullopt;
        s.started = *t2;
        // The minutes are read from just after "Session of " (11 characters). A negative number is
        // taken as 0.
        s.minutesConfigured = static_cast<std::uint32_t>(std::max(0, decimalToInt(first.substr(11))));
    } else {
        return std::nullopt;
    }
    // The second line must match one contest's header exactly; otherwise the file is not a session
    // log.
    if (lines[1] == logHeaderLine(Contest::VexilZpt))
        s.contest = vexilContestName;
    else if (lines[1] == logHeaderLine(Contest::ArrlDxCw))
        s.contest = arrlContestName;
    else
        return std::nullopt;

    SessionCounters& t = s.totals;
    std::optional<DateTime> pausedAt;
    double pausedDays = 0;
    DateTime last = s.started;
    // Each later line is tried as a review line first, then against the fixed prefixes. A line
    // that matches none is ignored.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (auto q = parseReviewLine(line)) {
            // Sequence numbers count only the review lines kept, starting from 0.
            q->sequence = static_cast<std::int32_t>(log.qsos.size());
            // The log writes the report as it reads; the caller sent it cut, as the live record keeps it.
            if (s.contest == arrlContestName && q->sent.exchange1 == "599")
                q->sent.exchange1 = "5NN";
            // last follows the latest QSO time; it is the end used when the log has neither a stop
            // line nor an open pause.
            last = q->logged;
            t.totalPoints += q->points;
            t.correctCalls += q->callRight;
            t.correctNames += q->exchange1Right;
            t.correctNumbers += q->exchange2Right;
            t.bonusCount += q->bonus;
            if (q->perfect())
                addPerfect(t, *q);
            log.qsos.push_back(std::move(*q));
        } else if (auto p = timeAfter(line, "Session paused at: ")) {
            pausedAt = *p;
        } else if (auto r = timeAfter(line, "Session resumed at: ")) {
            // A resume adds its pause only when a pause is open. A second pause before a resume
            // replaces the first.
            if (pausedAt)
                pausedDays += *r - *pausedAt;
            pausedAt.reset();
        } else if (auto e = timeAfter(line, "Session stopped at: ")) {
            s.ended = *e;
        } else if (startsWith(line, "Scoring summary:")) {
            log.closed = true;
        } else if (startsWith(line, "  Available QSOs: ")) {
            t.callersSent = numberAfter(line, "  Available QSOs: ");
        } else if (startsWith(line, "  Bonus Names: ")) {
            s.prefillBonus = true;
        } else if (startsWith(line, "  Call Fill Requests: ")) {
            t.callRequests = numberAfter(line, "  Call Fill Requests: ");
        } else if (startsWith(line, "  Name Fill Requests: ")) {
            t.nameRequests = numberAfter(line, "  Name Fill Requests: ");
        } else if (startsWith(line, "  Report Fill Requests: ")) {
            // Report fill requests count into nameRequests, because the report is the first
            // exchange, like the name.
            t.nameRequests = numberAfter(line, "  Report Fill Requests: ");
        } else if (startsWith(line, "  Number Fill Requests: ")) {
            t.numberRequests = numberAfter(line, "  Number Fill Requests: ");
        } else if (startsWith(line, "  Uses of Again: ")) {
            t.agnRequests = numberAfter(line, "  Uses of Again: ");
        } else if (startsWith(line, "  Pool file: ")) {
            // 13 and 15 are the lengths of these two prefixes, so the rest of the line is kept as
            // it stands, untrimmed.
            s.pool.poolFile = line.substr(13);
        } else if (startsWith(line, "  Source file: ")) {
            s.pool.sourceFile = line.substr(15);
        } else if (startsWith(line, "  Pool size: ")) {
            s.pool.poolSize = numberAfter(line, "  Pool size: ");
        } else if (startsWith(line, "  Pitch limit: ")) {
            s.pool.pitchLimit = numberAfter(line, "  Pitch limit: ");
        } else if (startsWith(line, "  Speed range: ")) {
            rangeAfter(line, "  Speed range: ", s.pool.minSpeed, s.pool.maxSpeed);
        } else if (startsWith(line, "  Volume range: ")) {
            rangeAfter(line, "  Volume range: ", s.pool.minVolume, s.pool.maxVolume);
        }
    }
    // A log saved while the session ran has no end: it counts up to its last QSO.
    const DateTime end = s.ended.value_or(pausedAt.value_or(last));
    // Times are in days: pauses are subtracted, the result never goes below zero, and it is
    // rounded to the nearest second. For example, 0.25 days less 0.01 days paused gives 0.24 ×
    // 86400 = 20736 s.
    const double runDays = std::max(0.0, end - s.started - pausedDays);
    s.secondsRun = static_cast<std::int64_t>(runDays * 86400.0 + 0.5);
    if (s.ended) {
        // A timed session that ran its whole length ran out; an open-ended one, or one stopped
        // early, was stopped. A 30-minute session at 1800 s is RanOut, and at 1750 s it is
        // Stopped. Without a stop line the ending stays Unfinished.
        const bool fullLength = !s.openEnded && s.secondsRun >= std::int64_t{s.minutesConfigured} * 60;
        s.ending = fullLength ? SessionEnding::RanOut : SessionEnding::Stopped;
    }
    // Callers offered are at least the QSOs judged, when the summary is missing.
    t.callersSent = std::max<std::int32_t>(t.callersSent, static_cast<std::int32_t>(log.qsos.size()));
    return log;
}

std::string LogImportReport::text() const
{
    // Each count picks singular or plural. The replaced and not-a-log parts appear only when there
    // are any, and each conflict goes on its own line after the sentence.
    std::string out = "Imported " + std::to_string(sessionsAdded) + (sessionsAdded == 1 ? " session (" : " sessions (") +
                      std::to_string(qsosAdded) + (qsosAdded == 1 ? " QSO); " : " QSOs); ") +
                      std::to_string(alreadyInHistory) + " already in the history";
    if (sessionsReplaced > 0)
        out += "; " + std::to_string(sessionsReplaced) +
               (sessionsReplaced == 1 ? " shorter import replaced" : " shorter imports replaced");
    if (!notLogs.empty()) {
        out += "; " + std::to_string(notLogs.size()) + (notLogs.size() == 1 ? " not a session log: " : " not session logs: ");
        for (std::size_t i = 0; i < notLogs.size(); ++i)
            out += (i ? ", " : "") + notLogs[i];
    }
    out += ".";
    for (const std::string& conflict : conflicts)
        out += "\n" + conflict;
    return out;
}

std::vector<std::string> savedLogFiles(const PathCatalogue& paths)
{
    std::vector<std::string> files;
    for (PathEntry folder : {PathEntry::ZptLogsDir, PathEntry::ArrlDxLogsDir}) {
        // The unique_ptr closes the directory however the loop ends. A folder that cannot be
        // opened is skipped.
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(paths[folder].c_str()), ::closedir);
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            // The name must be longer than 4 characters, so a file named just ".log" is left out;
            // the match is case-sensitive.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
                files.push_back(paths[folder] + "/" + name);
        }
    }
    // Sorting by full path across both folders makes the file order, and so which of equally
    // complete logs wins, independent of directory order.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

// How complete a log of a session is: one with its closing lines beats one
// without, then the one with more QSOs.
std::pair<bool, std::size_t> completeness(bool closed, std::size_t qsos)
{
    // Pairs compare the closed flag first, then the QSO count, so (closed, 3) beats (not closed,
    // 50).
    return {closed, qsos};
}

std::string describe(bool closed, std::size_t qsos)
{
    return std::to_string(qsos) + (qsos == 1 ? " QSO" : " QSOs") + (closed ? ", closed" : ", not closed");
}

struct ReadLog {
    std::string path;
    std::string key;
    ParsedLog log;
};

} // namespace

LogImportReport importSavedLogs(History& history, const std::vector<std::string>& files)
{
    LogImportReport report;
    // The logs of one session (contest and start minute) side by side, in the order first seen.
    std::vector<std::vector<ReadLog>> sessions;
    // Maps a contest and start minute to the index of its group in sessions.
    std::map<std::pair<std::string, std::int64_t>, std::size_t> sessionIndex;
    for (const std::string& path : files) {
        std::string bytes;
        try {
            // A file that cannot be read is reported with the non-logs and skipped.
            bytes = readWholeFile(path);
        } catch (const FileError&) {
            report.notLogs.push_back(fileNameOf(path));
            continue;
        }
        std::string key = contentKey(bytes);
        // A file whose content was taken before is skipped without being parsed.
        if (history.hasImported(key)) {
            ++report.alreadyInHistory;
            continue;
        }
        auto log = parseSessionLog(splitLines(bytes));
        if (!log) {
            report.notLogs.push_back(fileNameOf(path));
            continue;
        }
        // Start times are in days, so times 1440 gives the minute; 0.5 days is minute 720. The
        // added 1e-6 keeps a value that lands just below a whole minute from falling to the minute
        // before.
        const auto minute = static_cast<std::int64_t>(std::floor(log->session.started * 1440.0 + 1e-6));
        // The group's index is sessions.size() only when the key is new, and an empty group is
        // then added at that index.
        const auto [at, added] = sessionIndex.try_emplace({log->session.contest, minute}, sessions.size());
        if (added)
            sessions.emplace_back();
        sessions[at->second].push_back({path, std::move(key), std::move(*log)});
    }

    for (std::vector<ReadLog>& logs : sessions) {
        // max_element keeps the first of equally complete logs, which is the earliest in file
        // order.
        const auto best = std::max_element(logs.begin(), logs.end(), [](const ReadLog& a, const ReadLog& b) {
            return completeness(a.log.closed, a.log.qsos.size()) < completeness(b.log.closed, b.log.qsos.size());
        });
        ParsedLog& kept = best->log;
        std::vector<std::string> keys;
        std::string others;
        for (const ReadLog& r : logs) {
            // Every file of the group gives its key, so each one, kept or not, is later recognized
            // as imported.
            keys.push_back(r.key);
            if (&r != &*best)
                others += (others.empty() ? "" : ", ") + fileNameOf(r.path) + " (" +
                          describe(r.log.closed, r.log.qsos.size()) + ")";
        }
        const std::string keptText = fileNameOf(best->path) + " (" + describe(kept.closed, kept.qsos.size()) + ")";
        const auto recorded = history.sessionStartedAt(kept.session.contest, kept.session.started);
        std::optional<std::int64_t> replacing;
        if (recorded) {
            // Only an earlier import that is less complete is replaced; a session recorded live is
            // never replaced.
            const bool shorterImport =
                !recorded->importedFrom.empty() &&
                completeness(recorded->closed, static_cast<std::size_t>(recorded->qsos)) <
                    completeness(kept.closed, kept.qsos.size());
            if (!shorterImport) {
                // All files of the group count as already in the history and nothing is written. A
                // conflict line is added only when the recorded session came from a file.
                report.alreadyInHistory += static_cast<std::int32_t>(logs.size());
                if (!recorded->importedFrom.empty())
                    report.conflicts.push_back("The session of " + keptText + " is already in the history from " +
                                               fileNameOf(recorded->importedFrom) + " (" +
                                               describe(recorded->closed, static_cast<std::size_t>(recorded->qsos)) +
                                               "), which is kept.");
                continue;
            }
            // addImportedSession removes the replaced session in the same step that writes the new
            // one.
            replacing = recorded->id;
            report.conflicts.push_back(keptText + " replaces the shorter import of the same session from " +
                                       fileNameOf(recorded->importedFrom) + " (" +
                                       describe(recorded->closed, static_cast<std::size_t>(recorded->qsos)) + ").");
            ++report.sessionsReplaced;
        }
        if (!others.empty())
            report.conflicts.push_back(keptText + " and " + others + " hold the same session; " +
                                       fileNameOf(best->path) + " is kept as the most complete.");
        kept.session.importedFrom = best->path;
        report.qsosAdded += static_cast<std::int64_t>(kept.qsos.size());
        // The files of the group that were not kept count as already in the history.
        report.alreadyInHistory += static_cast<std::int32_t>(logs.size() - 1);
        history.addImportedSession(std::move(kept.session), std::move(kept.qsos), keys, replacing);
        // A replacement counts in sessionsReplaced, not as an added session.
        if (!replacing)
            ++report.sessionsAdded;
    }
    return report;
}

} // namespace zpt
