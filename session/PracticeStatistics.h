#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "session/History.h"

namespace zpt {

// One session on the progress chart.
struct SessionProgress {
    std::int64_t sessionId = 0;
    DateTime started = 0;
    std::int64_t qsos = 0;
    double perfectPercent = 0;   // of the QSOs judged
    double pointsPerHour = 0;    // over the time it ran, at least a minute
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

// What the statistics window draws, for one filter.
struct PracticeStatistics {
    std::vector<SessionProgress> sessions;
    std::vector<AccuracyBucket> bySpeed;
    std::vector<AccuracyBucket> byLevel;
    std::vector<AccuracyBucket> byPileup;   // by callers answering at once
    FieldErrors fieldErrors;
    std::vector<CharacterMiss> miscopies;   // most frequent first
};

inline constexpr std::int32_t levelStep = 10;
inline constexpr std::size_t miscopiesShown = 12;

PracticeStatistics practiceStatistics(History& history, const HistoryFilter& filter,
                                      std::size_t topMiscopies = miscopiesShown);

// The most frequent differences between typed and sent calls of the QSOs whose
// call was wrong, most frequent first (ties in order of the text).
std::vector<CharacterMiss> countMiscopies(const std::vector<std::pair<std::string, std::string>>& typedAndSent,
                                          std::size_t top);

// The QSO table as CSV (a header line, CR LF ends), for the filter.
std::string qsoTableCsv(History& history, const HistoryFilter& filter);

} // namespace zpt
