/*
 * Derives practice statistics from the history database. PracticeRecords reads every session and
 * QSO once into compact arrays: contest names and miscopy texts become indexes, and call
 * characters become slot bytes. statistics() then filters and sums these in memory into accuracy
 * buckets, per-session progress, character figures and the most frequent miscopies. Aligning each
 * wrong call decides whether it is a bust or a set of character miscopies, and the same rule feeds
 * countMiscopies, qsosBehind and weakSpotPool. qsoTableCsv instead queries the database directly
 * with a WHERE clause built from the filter and writes every QSO column as CSV.
 */
#include "session/PracticeStatistics.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "keyer/KeyerCommand.h"
#include "session/CallAlignment.h"

namespace zpt {
namespace {

// The filter as a WHERE clause on the joined QSOs and sessions, with its values.
struct Where {
    // The clause begins with its own leading space, so it can be appended after fromQsos.
    std::string sql;
    // Held by reference, so the filter must outlive this Where.
    const HistoryFilter& filter;
    // Values must be bound in the order whereFor added their conditions (contest, then from, then
    // to), since the placeholders are numbered from 1 in that order.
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
    // The first condition opens with WHERE and later ones join with AND. An empty filter gives an
    // empty clause that selects every QSO.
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
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(0, "'");
    // Quoting is needed only for a comma, double quote, CR or LF. Inner quotes are doubled, so a"b
    // becomes "a""b".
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


// The characters of calls, each with its own slot; anything else shares the last.
constexpr std::string_view callCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";
// 37 call characters, each with its own slot, plus one slot shared by every other byte: 38 slots.
constexpr std::size_t characterSlots = callCharacters.size() + 1;

// The slot of every byte, looked up once per character of every call counted.
constexpr std::array<std::uint8_t, 256> slotTable = [] {
    std::array<std::uint8_t, 256> table{};
    // Every byte starts in the shared slot. Lower-case letters then get the slot of their capital,
    // so calls are counted without regard to case.
    table.fill(static_cast<std::uint8_t>(characterSlots - 1));
    for (std::size_t i = 0; i < callCharacters.size(); ++i) {
        const auto c = static_cast<unsigned char>(callCharacters[i]);
        table[c] = static_cast<std::uint8_t>(i);
        if (c >= 'A' && c <= 'Z')
            table[c - 'A' + 'a'] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

std::size_t slotOf(char c)
{
    return slotTable[static_cast<unsigned char>(c)];
}

using CharacterCounts = std::array<SentAndMissed, characterSlots>;

// The differences of a wrong call, or none when it is a bust: the sent call
// is empty, or more than half of its characters were changed or left out.
std::optional<std::vector<Miscopy>> miscopiesUnlessBust(const std::string& typed, const std::string& sent)
{
    // The sent part of each miscopy is what was changed or left out. For sent K1ABC, 3 such
    // characters give 6 > 5, a bust, while 2 give 4 ≤ 5, which keeps the miscopies.
    auto miscopies = alignCalls(typed, sent);
    std::size_t changed = 0;
    for (const Miscopy& m : miscopies)
        changed += m.sent.size();
    if (sent.empty() || changed * 2 > sent.size())
        return std::nullopt;
    return miscopies;
}

// Per band of comfortableBand wpm: QSOs and perfect ones.
using SpeedBands = std::array<std::pair<std::int32_t, std::int32_t>, 16>;

std::size_t comfortIndex(std::int32_t wpm)
{
    // Bands are comfortableBand wpm wide. Negative speeds fall in band 0, and speeds past the last
    // band are clamped into it.
    return std::min<std::size_t>(static_cast<std::size_t>(std::max(0, wpm) / comfortableBand), SpeedBands{}.size() - 1);
}

std::optional<std::int32_t> comfortableSpeedOf(const SpeedBands& bands, std::int64_t minimum)
{
    // Scans from the fastest band down and returns the start speed of the first band with at least
    // minimum QSOs whose perfect share reaches comfortablePercent. Multiplying instead of dividing
    // means an empty band fails the test without a division by zero.
    for (std::size_t i = bands.size(); i-- > 0;) {
        const auto [qsos, perfect] = bands[i];
        if (qsos >= minimum && 100.0 * perfect >= comfortablePercent * qsos)
            return static_cast<std::int32_t>(i) * comfortableBand;
    }
    return std::nullopt;
}

} // namespace

std::string speedBandText(std::size_t band)
{
    // Band 0 lies below the first start; band k runs from start k-1 to start k minus one; the last
    // band is at or above the final start. This is the same numbering speedBandOf gives.
    if (band == 0)
        return "under " + std::to_string(speedBandStarts.front()) + " wpm";
    if (band >= speedBandStarts.size())
        return "at " + std::to_string(speedBandStarts.back()) + " wpm or more";
    return "at " + std::to_string(speedBandStarts[band - 1]) + "\u2013" + std::to_string(speedBandStarts[band] - 1) +
           " wpm";
}

std::size_t speedBandOf(std::int32_t wpm)
{
    // Counts the starts at or below wpm, so a speed equal to a start falls in the band that start
    // opens.
    std::size_t band = 0;
    while (band < speedBandStarts.size() && wpm >= speedBandStarts[band])
        ++band;
    return band;
}

std::optional<std::size_t> CharacterFigures::worstBand() const
{
    // Only bands with at least characterMinimumSent sent and at least one miss qualify. A later
    // band replaces the current one only with a strictly higher percent, so the slower band wins a
    // tie.
    std::optional<std::size_t> worst;
    for (std::size_t b = 0; b < bySpeed.size(); ++b)
        if (bySpeed[b].sent >= characterMinimumSent && bySpeed[b].missed > 0 &&
            (!worst || bySpeed[b].percent() > bySpeed[*worst].percent()))
            worst = b;
    return worst;
}

std::string CharacterFigures::worstBandText() const
{
    const auto band = worstBand();
    if (!band)
        return {};
    return std::string(1, character) + " " + speedBandText(*band) + ": " +
           std::to_string(static_cast<int>(std::lround(bySpeed[*band].percent()))) + " % wrong";
}

std::string CharacterFigures::trendText() const
{
    // Both halves need enough sent. A change of less than 2 percentage points either way counts as
    // steady.
    if (earlier.sent < characterMinimumSent || recent.sent < characterMinimumSent)
        return {};
    const double change = recent.percent() - earlier.percent();
    if (change <= -2.0)
        return "better";
    if (change >= 2.0)
        return "worse";
    return "steady";
}

bool isCallBust(const std::string& typed, const std::string& sent)
{
    // A call is a bust exactly when miscopiesUnlessBust gives none, including when the sent call
    // is empty.
    return !miscopiesUnlessBust(typed, sent);
}

namespace {

// Most frequent first, ties in order of the text, at most `top`.
std::vector<CharacterMiss> mostFrequent(std::vector<CharacterMiss> counted, std::size_t top)
{
    // Sorting by text first and then stable-sorting by count leaves equal counts in text order.
    std::sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.text < b.text; });
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    if (counted.size() > top)
        counted.resize(top);
    return counted;
}

} // namespace

std::vector<CharacterMiss> countMiscopies(const std::vector<std::pair<std::string, std::string>>& typedAndSent,
                                          std::size_t top)
{
    // Busts contribute nothing; each miscopy of any other wrong call counts once under its text.
    std::map<std::string, std::int64_t> counts;
    for (const auto& [typed, sent] : typedAndSent)
        if (const auto miscopies = miscopiesUnlessBust(typed, sent))
            for (const Miscopy& m : *miscopies)
                ++counts[miscopyText(m)];
    std::vector<CharacterMiss> out;
    out.reserve(counts.size());
    for (const auto& [text, count] : counts)
        out.push_back({text, count});
    return mostFrequent(std::move(out), top);
}

PracticeRecords::PracticeRecords(History& history)
{
    // Sessions are numbered by their position in started order. sessionAt maps row ids to those
    // positions, and contestAt turns each distinct contest name into an index into contests_.
    sql::Database& db = history.database();
    std::unordered_map<std::int64_t, std::uint32_t> sessionAt;
    std::unordered_map<std::string, std::uint32_t> contestAt;
    auto sessions =
        db.prepare("SELECT id, started, seconds_run, contest, ending, claimed_score FROM sessions ORDER BY started, id");
    while (sessions.step()) {
        Session p;
        p.id = sessions.integer(0);
        p.started = sessions.real(1);
        p.secondsRun = sessions.integer(2);
        const auto [contest, added] =
            contestAt.try_emplace(sessions.text(3), static_cast<std::uint32_t>(contests_.size()));
        if (added)
            contests_.push_back(contest->first);
        p.contest = contest->second;
        p.ending = static_cast<SessionEnding>(sessions.integer(4));
        if (!sessions.isNull(5))
            p.claimedScore = sessions.integer(5);
        sessionAt.emplace(p.id, static_cast<std::uint32_t>(sessions_.size()));
        sessions_.push_back(p);
    }

    // Read in the file's own order: a filter on the dates would walk the index
    // and look up every row apart, slower than reading them all.
    auto s = db.prepare("SELECT session_id, logged, speed, level, call_right, exchange1_right, exchange2_right, "
                        "points, CASE WHEN call_right THEN NULL ELSE typed_call END, sent_call, pileup_size FROM qsos");
    std::unordered_map<std::string, std::uint32_t> miscopyAt;
    // Appends the slot of each character to characters_ and returns how many it added. Each QSO
    // records where its run begins in characters_ and how long it is.
    auto slots = [this](const std::string& characters) {
        for (char c : characters)
            characters_.push_back(static_cast<std::uint8_t>(slotOf(c)));
        return static_cast<std::uint32_t>(characters.size());
    };
    while (s.step()) {
        Qso q;
        const auto session = sessionAt.find(s.integer(0));
        // A QSO whose session row is missing gets the index sessions_.size(), the extra entry
        // statistics() keeps for such QSOs.
        q.session = session == sessionAt.end() ? static_cast<std::uint32_t>(sessions_.size()) : session->second;
        q.logged = s.real(1);
        q.speed = static_cast<std::int32_t>(s.integer(2));
        q.level = static_cast<std::int32_t>(s.integer(3));
        q.call = s.integer(4) != 0;
        q.exchange1 = s.integer(5) != 0;
        q.exchange2 = s.integer(6) != 0;
        q.points = static_cast<std::int32_t>(s.integer(7));
        q.pileup = static_cast<std::int32_t>(s.integer(10));
        q.charactersAt = static_cast<std::uint32_t>(characters_.size());
        q.miscopiesAt = static_cast<std::uint32_t>(miscopies_.size());
        const std::string sent = s.text(9);
        // A right call adds its sent characters with no misses. A wrong call that is not a bust
        // adds its sent characters, then the missed ones right after, plus interned miscopy
        // indexes. A bust adds no characters at all, only the flag.
        if (q.call) {
            q.sentCount = slots(sent);
        } else if (const auto miscopies = miscopiesUnlessBust(s.text(8), sent)) {
            q.sentCount = slots(sent);
            for (const Miscopy& m : *miscopies) {
                q.missedCount += slots(m.sent);
                const auto [text, added] =
                    miscopyAt.try_emplace(miscopyText(m), static_cast<std::uint32_t>(miscopyTexts_.size()));
                if (added)
                    miscopyTexts_.push_back(text->first);
                miscopies_.push_back(text->second);
            }
            q.miscopyCount = static_cast<std::uint32_t>(miscopies->size());
        } else {
            q.bust = true;
        }
        qsos_.push_back(q);
    }
}

PracticeStatistics PracticeRecords::statistics(const HistoryFilter& filter, std::size_t topMiscopies) const
{
    PracticeStatistics stats;
    // The chosen contest; one no session has matches nothing.
    std::optional<std::uint32_t> contest;
    if (!filter.contest.empty()) {
        const auto at = std::find(contests_.begin(), contests_.end(), filter.contest);
        contest = static_cast<std::uint32_t>(at - contests_.begin());
    }
    struct SessionSums {
        std::int64_t qsos = 0;
        std::int64_t perfect = 0;
        std::int64_t points = 0;
        SpeedBands bands{};
        CharacterCounts characters{};
    };
    // One more for the QSOs whose session is not there.
    std::vector<SessionSums> perSession(sessions_.size() + 1);
    std::map<std::int32_t, AccuracyBucket> bySpeed;
    std::map<std::int32_t, AccuracyBucket> byLevel;
    std::map<std::int32_t, AccuracyBucket> byPileup;
    std::array<std::array<SentAndMissed, speedBandCount>, characterSlots> characterBands{};
    SpeedBands allBands{};
    std::vector<std::int64_t> miscopyCounts(miscopyTexts_.size());
    FieldErrors& errors = stats.fieldErrors;
    for (const Qso& q : qsos_) {
        // QSOs without a session never match a chosen contest.
        if (contest && (q.session >= sessions_.size() || sessions_[q.session].contest != *contest))
            continue;
        if ((filter.from && q.logged < *filter.from) || (filter.to && q.logged > *filter.to))
            continue;
        const bool perfect = q.call && q.exchange1 && q.exchange2;
        SessionSums& sums = perSession[q.session];
        ++sums.qsos;
        sums.perfect += perfect;
        sums.points += q.points;
        // Levels are grouped by rounding down to a multiple of levelStep; qsosBehind uses the same
        // rounding to find a bucket's QSOs.
        const std::int32_t level = q.level / levelStep * levelStep;
        // Each QSO counts once in each of the three maps. std::map keeps every map in ascending
        // value, and that order carries into the output lists.
        for (auto [bucket, value] :
             {std::pair{&bySpeed, q.speed}, std::pair{&byLevel, level}, std::pair{&byPileup, q.pileup}}) {
            AccuracyBucket& b = (*bucket)[value];
            b.value = value;
            ++b.qsos;
            b.perfect += perfect;
        }
        // The same QSO is added to its session's bands and to the overall bands; the session bands
        // give each session's comfortable speed.
        for (SpeedBands* bands : {&sums.bands, &allBands}) {
            auto& band = (*bands)[comfortIndex(q.speed)];
            ++band.first;
            band.second += perfect;
        }
        ++errors.qsos;
        errors.call += !q.call;
        errors.exchange1 += !q.exchange1;
        errors.exchange2 += !q.exchange2;
        // Busts count in the field errors and session totals but add nothing to the character
        // figures or miscopies.
        if (q.bust) {
            ++stats.callBusts;
            continue;
        }
        const std::size_t speedBand = speedBandOf(q.speed);
        // slot walks the QSO's run: sentCount sent slots first, then missedCount missed slots, in
        // the order the constructor stored them.
        const std::uint8_t* slot = characters_.data() + q.charactersAt;
        for (std::uint32_t i = 0; i < q.sentCount; ++i, ++slot) {
            ++sums.characters[*slot].sent;
            ++characterBands[*slot][speedBand].sent;
        }
        for (std::uint32_t i = 0; i < q.missedCount; ++i, ++slot) {
            ++sums.characters[*slot].missed;
            ++characterBands[*slot][speedBand].missed;
        }
        for (std::uint32_t i = 0; i < q.miscopyCount; ++i)
            ++miscopyCounts[miscopies_[q.miscopiesAt + i]];
    }
    for (const auto& [value, bucket] : bySpeed)
        stats.bySpeed.push_back(bucket);
    for (const auto& [value, bucket] : byLevel)
        stats.byLevel.push_back(bucket);
    for (const auto& [value, bucket] : byPileup)
        stats.byPileup.push_back(bucket);
    std::vector<CharacterMiss> miscopies;
    for (std::size_t i = 0; i < miscopyCounts.size(); ++i)
        if (miscopyCounts[i] > 0)
            miscopies.push_back({miscopyTexts_[i], miscopyCounts[i]});
    stats.miscopies = mostFrequent(std::move(miscopies), topMiscopies);
    // The overall comfortable speed needs thinBucket QSOs in a band, while a single session uses
    // comfortableMinimumQsos.
    stats.comfortableSpeed = comfortableSpeedOf(allBands, thinBucket);

    // Every session of the filter, and any other whose QSOs fall in it.
    double bestRate = -1;
    std::vector<const SessionSums*> withQsos;
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const Session& session = sessions_[i];
        const SessionSums& sums = perSession[i];
        const bool inFilter = (!contest || session.contest == *contest) &&
                              (!filter.from || session.started >= *filter.from) &&
                              (!filter.to || session.started <= *filter.to);
        // A session that is in the filter is listed even with no QSOs, but it gets no rates or
        // trend.
        if (sums.qsos == 0 && !inFilter)
            continue;
        SessionProgress p;
        p.sessionId = session.id;
        p.started = session.started;
        p.contest = contests_[session.contest];
        p.ending = session.ending;
        p.secondsRun = session.secondsRun;
        if (sums.qsos > 0) {
            p.qsos = sums.qsos;
            p.perfectPercent = 100.0 * static_cast<double>(sums.perfect) / static_cast<double>(sums.qsos);
            // At least one minute is used, so a very short run does not inflate the rates. For
            // example, a 30 s session with 2 QSOs counts as 2 / (60/3600) = 120 QSOs per hour.
            const double hours = static_cast<double>(std::max<std::int64_t>(p.secondsRun, 60)) / 3600.0;
            p.pointsPerHour = static_cast<double>(sums.points) / hours;
            p.qsosPerHour = static_cast<double>(sums.qsos) / hours;
            p.comfortableSpeed = comfortableSpeedOf(sums.bands, comfortableMinimumQsos);
            // best is set on each session that beats every earlier listed one, so more than one
            // session can be flagged along the started order.
            p.best = p.pointsPerHour > bestRate;
            bestRate = std::max(bestRate, p.pointsPerHour);
            withQsos.push_back(&sums);
        }
        p.claimedScore = session.claimedScore;
        stats.sessions.push_back(p);
    }
    // The trend: a moving mean over the sessions that have QSOs.
    std::vector<double> shares;
    for (SessionProgress& p : stats.sessions) {
        if (p.qsos == 0)
            continue;
        shares.push_back(p.perfectPercent);
        // Until the window fills, the first sessions average over all the sessions with QSOs so
        // far.
        const std::size_t n = std::min(shares.size(), movingAverageSessions);
        double sum = 0;
        for (std::size_t i = shares.size() - n; i < shares.size(); ++i)
            sum += shares[i];
        p.perfectTrend = sum / static_cast<double>(n);
    }

    // The characters, overall, by band, and the recent sessions against the earlier.
    for (std::size_t slot = 0; slot + 1 < characterSlots; ++slot) {
        CharacterFigures f;
        f.character = callCharacters[slot];
        f.bySpeed = characterBands[slot];
        for (const SentAndMissed& b : f.bySpeed) {
            f.all.sent += b.sent;
            f.all.missed += b.missed;
        }
        if (f.all.sent == 0)
            continue;
        for (std::size_t i = 0; i < withQsos.size(); ++i) {
            // The last recentSessions sessions with QSOs, in started order, count as recent and
            // the rest as earlier. withQsos holds only sessions listed above.
            SentAndMissed& side = i + recentSessions >= withQsos.size() ? f.recent : f.earlier;
            side.sent += withQsos[i]->characters[slot].sent;
            side.missed += withQsos[i]->characters[slot].missed;
        }
        stats.characters.push_back(f);
    }
    // The highest share wrong comes first; ties go to the character with more misses.
    std::stable_sort(stats.characters.begin(), stats.characters.end(), [](const auto& a, const auto& b) {
        if (a.all.percent() != b.all.percent())
            return a.all.percent() > b.all.percent();
        return a.all.missed > b.all.missed;
    });
    return stats;
}

PracticeStatistics practiceStatistics(History& history, const HistoryFilter& filter, std::size_t topMiscopies)
{
    // Reads the whole history again on each call.
    return PracticeRecords(history).statistics(filter, topMiscopies);
}

std::vector<QsoRecord> qsosBehind(History& history, const HistoryFilter& filter, const QsoSelection& selection)
{
    // Keeps the filtered QSOs that fall in the chosen bucket. For Field, value 0 is the call, 1 is
    // exchange 1 and anything else is exchange 2.
    std::vector<QsoRecord> out;
    for (QsoRecord& q : history.qsos(filter)) {
        bool in = false;
        switch (selection.kind) {
        case QsoSelection::Kind::Speed: in = q.speed == selection.value; break;
        case QsoSelection::Kind::Level: in = q.level / levelStep * levelStep == selection.value; break;
        case QsoSelection::Kind::Field:
            in = selection.value == 0 ? !q.callRight : selection.value == 1 ? !q.exchange1Right : !q.exchange2Right;
            break;
        case QsoSelection::Kind::Session: in = q.sessionId == selection.value; break;
        case QsoSelection::Kind::Character:
            // A character bucket matches a wrong call that is not a bust, when one of its
            // miscopies changed or left out that character in either case.
            if (!q.callRight) {
                const auto slot = slotOf(static_cast<char>(selection.value));
                if (const auto miscopies = miscopiesUnlessBust(q.typed.call, q.sent.call))
                    for (const Miscopy& m : *miscopies)
                        for (char c : m.sent)
                            in = in || slotOf(c) == slot;
            }
            break;
        }
        if (in)
            out.push_back(std::move(q));
    }
    // Reversed and then cut, so the QSOs kept are the last ones in the order history.qsos returns.
    std::reverse(out.begin(), out.end());
    if (out.size() > qsosListedAtMost)
        out.resize(qsosListedAtMost);
    return out;
}

std::vector<std::string> weakSpotPool(History& history, const std::string& contest,
                                      const std::vector<std::string>& currentPool, std::size_t size)
{
    // Fills at most size lines. It first takes one line per distinct wrongly copied call of this
    // contest, walking the QSOs from the back, built from the sent fields, speed and level. It
    // then takes lines from currentPool whose calls are not taken yet, ranked by the error weight
    // of their characters. Calls are compared in upper case.
    std::vector<std::string> out;
    std::unordered_set<std::string> calls;
    auto callOf = [](std::string call) {
        for (char& c : call)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return call;
    };
    HistoryFilter filter;
    filter.contest = contest;
    const std::vector<QsoRecord> qsos = history.qsos(filter);
    for (auto q = qsos.rbegin(); q != qsos.rend() && out.size() < size; ++q) {
        // QSOs with any sent field empty are skipped, and so is a call already in calls.
        if (q->callRight || q->sent.call.empty() || q->sent.exchange1.empty() || q->sent.exchange2.empty() ||
            !calls.insert(callOf(q->sent.call)).second)
            continue;
        out.push_back("<D," + q->sent.call + "," + q->sent.exchange1 + "," + q->sent.exchange2 + ",0," +
                      std::to_string(q->speed) + "," + std::to_string(keyer::levelFromPercent(q->level)) + ",>");
    }

    // Each character weighs its error rate; a caller weighs the sum over its call.
    const PracticeStatistics stats = practiceStatistics(history, filter, 0);
    // Characters that were never sent keep weight 0.
    std::array<double, characterSlots> weight{};
    for (const CharacterFigures& f : stats.characters)
        weight[slotOf(f.character)] = f.all.percent();
    std::vector<std::pair<double, std::size_t>> ranked;
    for (std::size_t i = 0; i < currentPool.size(); ++i) {
        const std::string_view line = currentPool[i];
        // The call is the text between the first and second commas after the '<', or after the
        // line start when there is no '<'. A line without two such commas is skipped.
        const auto open = line.find('<');
        const auto first = line.find(',', open == std::string_view::npos ? 0 : open);
        const auto second = first == std::string_view::npos ? first : line.find(',', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string call = callOf(std::string(line.substr(first + 1, second - first - 1)));
        // Calls already added in the first part are not repeated.
        if (calls.count(call))
            continue;
        double score = 0;
        for (char c : call)
            score += weight[slotOf(c)];
        ranked.emplace_back(score, i);
    }
    // Stable, so callers of equal weight keep their order in the pool.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [score, index] : ranked) {
        if (out.size() >= size)
            break;
        out.push_back(currentPool[index]);
    }
    return out;
}

std::string qsoTableCsv(History& history, const HistoryFilter& filter)
{
    // Rows are ordered by time, then session, then sequence. Each of the 27 columns except the
    // logged time is read as text and passed through csvField, so the header must stay in step
    // with the SELECT list.
    const Where where = whereFor(filter);
    auto s = history.database().prepare(
        std::string("SELECT s.contest, q.session_id, q.sequence, q.logged, q.sent_call, q.sent_exchange1, "
                    "q.sent_exchange2, q.pitch, q.speed, q.level, q.typed_call, q.typed_exchange1, q.typed_exchange2, "
                    "q.call_right, q.exchange1_right, q.exchange2_right, q.points, q.bonus, q.call_requests, "
                    "q.name_requests, q.number_requests, q.again_requests, q.first_sound_ms, q.revised_call, "
                    "q.revised_exchange1, q.revised_exchange2, q.pileup_size") +
        fromQsos + where.sql + " ORDER BY q.logged, q.session_id, q.sequence");
    where.bind(s);
    std::string out =
        "Contest,Session,QSO,UTC,Sent Call,Sent Exchange 1,Sent Exchange 2,Pitch,Speed,Level,Typed Call,"
        "Typed Exchange 1,Typed Exchange 2,Call Right,Exchange 1 Right,Exchange 2 Right,Points,Bonus,"
        "Call Requests,Name Requests,Number Requests,AGN Requests,First Sound to Logged (ms),Revised Call,"
        "Revised Exchange 1,Revised Exchange 2,Callers at Once\r\n";
    while (s.step()) {
        std::string line;
        for (int c = 0; c < 27; ++c) {
            if (c)
                line += ',';
            // The logged time is a real value, written as a date and time rather than as a number.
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
