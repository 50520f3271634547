#include "session/PracticeStatistics.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "session/CallAlignment.h"

namespace zpt {
namespace {

// The filter as a WHERE clause on the joined QSOs and sessions, with its values.
struct Where {
    std::string sql;
    const HistoryFilter& filter;
    void bind(sql::Statement& s) const
    {
        int i = 1;
        if (!filter.contest.empty())
            s.bind(i++, filter.contest);
        if (filter.from)
            s.bind(i++, *filter.from);
        if (filter.to)
            s.bind(i++, *filter.to);
    }
};

Where whereFor(const HistoryFilter& filter)
{
    std::string sql;
    auto add = [&sql](const char* part) { sql += (sql.empty() ? " WHERE " : " AND ") + std::string(part); };
    if (!filter.contest.empty())
        add("s.contest = ?");
    if (filter.from)
        add("q.logged >= ?");
    if (filter.to)
        add("q.logged <= ?");
    return {sql, filter};
}

constexpr const char* fromQsos = " FROM qsos q JOIN sessions s ON s.id = q.session_id";

// A field quoted when it holds a separator or quote. A text a spreadsheet would
// take for a formula (typed entries are free text) is kept as text by a leading "'".
std::string csvField(const std::string& value)
{
    std::string text = value;
    if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
        text.insert(0, "'");
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::vector<CharacterMiss> countMiscopies(const std::vector<std::pair<std::string, std::string>>& typedAndSent,
                                          std::size_t top)
{
    std::map<std::string, std::int64_t> counts;
    for (const auto& [typed, sent] : typedAndSent)
        for (const Miscopy& m : alignCalls(typed, sent))
            ++counts[miscopyText(m)];
    std::vector<CharacterMiss> out;
    out.reserve(counts.size());
    for (const auto& [text, count] : counts)
        out.push_back({text, count});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    if (out.size() > top)
        out.resize(top);
    return out;
}

PracticeStatistics practiceStatistics(History& history, const HistoryFilter& filter, std::size_t topMiscopies)
{
    PracticeStatistics stats;
    const Where where = whereFor(filter);
    sql::Database& db = history.database();

    // One pass over the QSOs; the calls are read only where the call was wrong.
    auto s = db.prepare(std::string("SELECT q.session_id, q.speed, q.level, q.call_right, q.exchange1_right, "
                                    "q.exchange2_right, q.points, "
                                    "CASE WHEN q.call_right THEN NULL ELSE q.typed_call END, "
                                    "CASE WHEN q.call_right THEN NULL ELSE q.sent_call END, q.pileup_size") +
                        (filter.contest.empty() ? " FROM qsos q" : fromQsos) + where.sql);
    where.bind(s);
    struct SessionSums {
        std::int64_t qsos = 0;
        std::int64_t perfect = 0;
        std::int64_t points = 0;
    };
    std::map<std::int64_t, SessionSums> perSession;
    std::map<std::int32_t, AccuracyBucket> bySpeed;
    std::map<std::int32_t, AccuracyBucket> byLevel;
    std::map<std::int32_t, AccuracyBucket> byPileup;
    std::vector<std::pair<std::string, std::string>> wrong;
    FieldErrors& errors = stats.fieldErrors;
    while (s.step()) {
        const bool call = s.integer(3) != 0;
        const bool exchange1 = s.integer(4) != 0;
        const bool exchange2 = s.integer(5) != 0;
        const bool perfect = call && exchange1 && exchange2;
        SessionSums& sums = perSession[s.integer(0)];
        ++sums.qsos;
        sums.perfect += perfect;
        sums.points += s.integer(6);
        const auto speed = static_cast<std::int32_t>(s.integer(1));
        const auto level = static_cast<std::int32_t>(s.integer(2)) / levelStep * levelStep;
        const auto pileup = static_cast<std::int32_t>(s.integer(9));
        for (auto [bucket, value] :
             {std::pair{&bySpeed, speed}, std::pair{&byLevel, level}, std::pair{&byPileup, pileup}}) {
            AccuracyBucket& b = (*bucket)[value];
            b.value = value;
            ++b.qsos;
            b.perfect += perfect;
        }
        ++errors.qsos;
        errors.call += !call;
        errors.exchange1 += !exchange1;
        errors.exchange2 += !exchange2;
        if (!call)
            wrong.emplace_back(s.text(7), s.text(8));
    }
    for (const auto& [value, bucket] : bySpeed)
        stats.bySpeed.push_back(bucket);
    for (const auto& [value, bucket] : byLevel)
        stats.byLevel.push_back(bucket);
    for (const auto& [value, bucket] : byPileup)
        stats.byPileup.push_back(bucket);
    stats.miscopies = countMiscopies(wrong, topMiscopies);

    auto sessions = db.prepare("SELECT id, started, seconds_run FROM sessions ORDER BY started, id");
    while (sessions.step()) {
        const auto found = perSession.find(sessions.integer(0));
        if (found == perSession.end())
            continue;
        const SessionSums& sums = found->second;
        SessionProgress p;
        p.sessionId = found->first;
        p.started = sessions.real(1);
        p.qsos = sums.qsos;
        p.perfectPercent = 100.0 * static_cast<double>(sums.perfect) / static_cast<double>(sums.qsos);
        const double hours = static_cast<double>(std::max<std::int64_t>(sessions.integer(2), 60)) / 3600.0;
        p.pointsPerHour = static_cast<double>(sums.points) / hours;
        stats.sessions.push_back(p);
    }
    return stats;
}

std::string qsoTableCsv(History& history, const HistoryFilter& filter)
{
    const Where where = whereFor(filter);
    auto s = history.database().prepare(
        std::string("SELECT s.contest, q.session_id, q.sequence, q.logged, q.sent_call, q.sent_exchange1, "
                    "q.sent_exchange2, q.pitch, q.speed, q.level, q.typed_call, q.typed_exchange1, q.typed_exchange2, "
                    "q.call_right, q.exchange1_right, q.exchange2_right, q.points, q.bonus, q.call_requests, "
                    "q.name_requests, q.number_requests, q.again_requests, q.first_sound_ms, q.revised_call, "
                    "q.revised_exchange1, q.revised_exchange2") +
        fromQsos + where.sql + " ORDER BY q.logged, q.session_id, q.sequence");
    where.bind(s);
    std::string out =
        "Contest,Session,QSO,UTC,Sent Call,Sent Exchange 1,Sent Exchange 2,Pitch,Speed,Level,Typed Call,"
        "Typed Exchange 1,Typed Exchange 2,Call Right,Exchange 1 Right,Exchange 2 Right,Points,Bonus,"
        "Call Requests,Name Requests,Number Requests,AGN Requests,First Sound to Logged (ms),Revised Call,"
        "Revised Exchange 1,Revised Exchange 2\r\n";
    while (s.step()) {
        std::string line;
        for (int c = 0; c < 26; ++c) {
            if (c)
                line += ',';
            if (c == 3)
                line += formatDateTime("yyyy-mm-dd hh:nn:ss", s.real(3));
            else
                line += csvField(s.text(c));
        }
        out += line + "\r\n";
    }
    return out;
}

} // namespace zpt
