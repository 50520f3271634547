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
constexpr const char* perfectSum = "SUM(q.call_right AND q.exchange1_right AND q.exchange2_right)";

std::vector<AccuracyBucket> buckets(History& history, const Where& where, const std::string& valueExpression)
{
    auto s = history.database().prepare("SELECT " + valueExpression + " AS v, COUNT(*), " + perfectSum + fromQsos +
                                        where.sql + " GROUP BY v ORDER BY v");
    where.bind(s);
    std::vector<AccuracyBucket> out;
    while (s.step())
        out.push_back({static_cast<std::int32_t>(s.integer(0)), s.integer(1), s.integer(2)});
    return out;
}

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

    {
        auto s = db.prepare(std::string("SELECT s.id, s.started, s.seconds_run, COUNT(*), ") + perfectSum +
                            ", SUM(q.points)" + fromQsos + where.sql + " GROUP BY s.id ORDER BY s.started, s.id");
        where.bind(s);
        while (s.step()) {
            SessionProgress p;
            p.sessionId = s.integer(0);
            p.started = s.real(1);
            p.qsos = s.integer(3);
            p.perfectPercent = 100.0 * static_cast<double>(s.integer(4)) / static_cast<double>(p.qsos);
            const double hours = static_cast<double>(std::max<std::int64_t>(s.integer(2), 60)) / 3600.0;
            p.pointsPerHour = static_cast<double>(s.integer(5)) / hours;
            stats.sessions.push_back(p);
        }
    }
    stats.bySpeed = buckets(history, where, "q.speed");
    stats.byLevel = buckets(history, where, "(q.level / " + std::to_string(levelStep) + ") * " + std::to_string(levelStep));
    {
        auto s = db.prepare(std::string("SELECT COUNT(*), SUM(1 - q.call_right), SUM(1 - q.exchange1_right), "
                                        "SUM(1 - q.exchange2_right)") +
                            fromQsos + where.sql);
        where.bind(s);
        if (s.step())
            stats.fieldErrors = {s.integer(0), s.integer(1), s.integer(2), s.integer(3)};
    }
    {
        auto s = db.prepare(std::string("SELECT q.typed_call, q.sent_call") + fromQsos + where.sql +
                            (where.sql.empty() ? " WHERE" : " AND") + " q.call_right = 0");
        where.bind(s);
        std::vector<std::pair<std::string, std::string>> wrong;
        while (s.step())
            wrong.emplace_back(s.text(0), s.text(1));
        stats.miscopies = countMiscopies(wrong, topMiscopies);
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
