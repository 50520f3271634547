#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "session/History.h"

namespace zpt {

// One session in the progress chart and the session list.
struct SessionProgress {
    std::int64_t sessionId = 0;
    DateTime started = 0;
    std::string contest;
    SessionEnding ending = SessionEnding::Unfinished;
    std::int64_t secondsRun = 0;
    std::int64_t qsos = 0;
    double perfectPercent = 0;   // of the QSOs judged
    double pointsPerHour = 0;    // over the time it ran, at least a minute
    double qsosPerHour = 0;      // likewise
    // The mean share of perfect QSOs over this session and the ones before it
    // (at most movingAverageSessions), the trend line of the chart.
    double perfectTrend = 0;
    // More points per hour than every session before it.
    bool best = false;
    // The highest speed band (its lowest speed) where this session's perfect
    // QSOs stayed at comfortablePercent or more; none when no band did.
    std::optional<std::int32_t> comfortableSpeed;
    std::optional<std::int64_t> claimedScore; // a contest defined by a file: its score
};

// The QSOs of callers sent at one speed (wpm) or level (percent, in steps of
// ten), or made with one number of callers answering at once.
struct AccuracyBucket {
    std::int32_t value = 0;
    std::int64_t qsos = 0;
    std::int64_t perfect = 0;
    double perfectPercent() const { return qsos ? 100.0 * static_cast<double>(perfect) / static_cast<double>(qsos) : 0; }
};

struct FieldErrors {
    std::int64_t qsos = 0;
    std::int64_t call = 0;
    std::int64_t exchange1 = 0;   // name, or report
    std::int64_t exchange2 = 0;   // number, or power
};

struct CharacterMiss {
    std::string text;             // "H copied as S"
    std::int64_t count = 0;
};

// The caller speeds the character figures are split by.
inline constexpr std::array<std::int32_t, 3> speedBandStarts{20, 25, 30};
inline constexpr std::size_t speedBandCount = speedBandStarts.size() + 1;
// "under 20 wpm", "at 20-24 wpm", "at 25-29 wpm", "at 30 wpm or more"
std::string speedBandText(std::size_t band);
std::size_t speedBandOf(std::int32_t wpm);

struct SentAndMissed {
    std::int64_t sent = 0;
    std::int64_t missed = 0;
    double percent() const { return sent ? 100.0 * static_cast<double>(missed) / static_cast<double>(sent) : 0; }
};

// One character of the sent calls: how often it was sent and miscopied
// (copied as another, or left out), overall, by speed band, and in the
// earlier and the recent sessions.
struct CharacterFigures {
    char character = 0;
    SentAndMissed all;
    std::array<SentAndMissed, speedBandCount> bySpeed{};
    SentAndMissed earlier;   // the sessions before the recent ones
    SentAndMissed recent;    // the last recentSessions sessions
    // The speed band where it is miscopied most, among those with enough samples.
    std::optional<std::size_t> worstBand() const;
    // "H at 30 wpm or more: 22 % wrong"; empty when no band has enough samples.
    std::string worstBandText() const;
    // "better", "worse", "steady", or "" when either side has too few samples.
    std::string trendText() const;
};

// What the statistics window draws, for one filter.
struct PracticeStatistics {
    std::vector<SessionProgress> sessions;   // every session of the filter, oldest first
    std::vector<AccuracyBucket> bySpeed;
    std::vector<AccuracyBucket> byLevel;
    std::vector<AccuracyBucket> byPileup;   // by callers answering at once
    FieldErrors fieldErrors;
    std::vector<CharacterMiss> miscopies;     // most frequent first; busts left out
    // Most often miscopied first (by error rate, then by count), characters
    // never miscopied last.
    std::vector<CharacterFigures> characters;
    // Wrong calls so unlike the sent one that no character can be blamed.
    std::int64_t callBusts = 0;
    // The comfortable speed over the whole filter.
    std::optional<std::int32_t> comfortableSpeed;
    std::int64_t qsos() const { return fieldErrors.qsos; }
};

inline constexpr std::int32_t levelStep = 10;
inline constexpr std::size_t miscopiesShown = 12;
// A bucket with fewer QSOs than this says little; the window shades it.
inline constexpr std::int64_t thinBucket = 10;
inline constexpr std::int32_t comfortableBand = 5;        // wpm
inline constexpr double comfortablePercent = 90.0;
inline constexpr std::int64_t comfortableMinimumQsos = 3; // in a band of one session
inline constexpr std::size_t movingAverageSessions = 5;
inline constexpr std::size_t recentSessions = 5;
// A character's rate is told only from this many times sent.
inline constexpr std::int64_t characterMinimumSent = 10;

// The history in the compact form the figures are counted from: every QSO
// and session read once, each miscopied call aligned once. The figures of any
// contest and dates are then counted from memory, without reading the history
// again, so a new date range is drawn at once. It holds the history as it was
// when read: build a new one after the history changes.
class PracticeRecords {
public:
    // Throws sql::Error.
    explicit PracticeRecords(History& history);

    PracticeStatistics statistics(const HistoryFilter& filter, std::size_t topMiscopies = miscopiesShown) const;
    std::size_t qsoCount() const { return qsos_.size(); }

private:
    struct Session {
        std::int64_t id = 0;
        DateTime started = 0;
        std::int64_t secondsRun = 0;
        std::uint32_t contest = 0;   // into contests_
        SessionEnding ending = SessionEnding::Unfinished;
        std::optional<std::int64_t> claimedScore;
    };
    struct Qso {
        DateTime logged = 0;
        std::uint32_t session = 0;   // into sessions_; sessions_.size() when its session is not there
        std::int32_t speed = 0;
        std::int32_t level = 0;
        std::int32_t pileup = 1;
        std::int32_t points = 0;
        bool call = false;
        bool exchange1 = false;
        bool exchange2 = false;
        bool bust = false;
        // The sent call's character slots, then those miscopied, in characters_;
        // the texts of its miscopies in miscopies_.
        std::uint32_t charactersAt = 0;
        std::uint32_t sentCount = 0;
        std::uint32_t missedCount = 0;
        std::uint32_t miscopiesAt = 0;
        std::uint32_t miscopyCount = 0;
    };

    std::vector<Session> sessions_;   // oldest first
    std::vector<Qso> qsos_;
    std::vector<std::string> contests_;
    std::vector<std::uint8_t> characters_;
    std::vector<std::uint32_t> miscopies_;   // into miscopyTexts_
    std::vector<std::string> miscopyTexts_;
};

// The figures of one filter, read straight from the history.
PracticeStatistics practiceStatistics(History& history, const HistoryFilter& filter,
                                      std::size_t topMiscopies = miscopiesShown);

// Whether a typed call is so unlike the sent one (more than half of its
// characters changed or left out) that it is a bust, not a miscopy.
bool isCallBust(const std::string& typed, const std::string& sent);

// The most frequent differences between typed and sent calls of the QSOs whose
// call was wrong, most frequent first (ties in order of the text); busts are
// left out.
std::vector<CharacterMiss> countMiscopies(const std::vector<std::pair<std::string, std::string>>& typedAndSent,
                                          std::size_t top);

// Which QSOs a bar or a row of the window stands for.
struct QsoSelection {
    enum class Kind { Speed, Level, Field, Character, Session };
    Kind kind = Kind::Speed;
    std::int64_t value = 0;   // wpm, level step, field 0..2, character code, session id
};
inline constexpr std::size_t qsosListedAtMost = 1000;

// The QSOs behind a selection, newest first, at most qsosListedAtMost.
std::vector<QsoRecord> qsosBehind(History& history, const HistoryFilter& filter, const QsoSelection& selection);

// The QSO table as CSV (a header line, CR LF ends), for the filter. Columns
// are only ever added at the end, so a reader of an older table keeps its own.
std::string qsoTableCsv(History& history, const HistoryFilter& filter);

// A caller pool for practising weak spots, in the pool file's line format:
// first the calls missed before (as the callers sent them, newest first, each
// once), then the callers of the current pool whose calls hold the most of the
// user's most miscopied characters. At most `size` lines.
std::vector<std::string> weakSpotPool(History& history, const std::string& contest,
                                      const std::vector<std::string>& currentPool, std::size_t size);

} // namespace zpt
