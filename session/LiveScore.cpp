/*
 * Keeps a session's running score: each judged QSO's session time goes onto a list, and points and
 * perfect QSOs are summed. Both rates are counted from that list only when asked for, so times
 * must be added in rising order.
 */
#include "session/LiveScore.h"

#include <algorithm>

#include "session/ScoringSummary.h"

namespace zpt {
namespace {

std::int32_t perHour(std::int64_t count, std::int64_t seconds)
{
    // The divisor is at least 60 seconds, so a session under a minute is rated as if it had run
    // one. For example, 2 QSOs at 20 s give 2*3600/60 = 120/h, and 12 QSOs over 600 s give 72/h.
    return static_cast<std::int32_t>(count * 3600 / std::max<std::int64_t>(seconds, 60));
}

} // namespace

void LiveScore::reset()
{
    *this = LiveScore{};
}

void LiveScore::add(std::int64_t sessionSeconds, int points, bool perfect)
{
    times_.push_back(sessionSeconds);
    points_ += points;
    if (perfect)
        ++perfect_;
}

std::int32_t LiveScore::recentRate(std::int64_t sessionSeconds) const
{
    const std::int64_t since = sessionSeconds - recentWindowSeconds;
    // The times only grow, so the recent ones are a tail of the list.
    const auto first = std::upper_bound(times_.begin(), times_.end(), since);
    return perHour(times_.end() - first, std::min(sessionSeconds, recentWindowSeconds));
}

std::int32_t LiveScore::sessionRate(std::int64_t sessionSeconds) const
{
    return perHour(static_cast<std::int64_t>(times_.size()), sessionSeconds);
}

std::string LiveScore::text(std::int64_t sessionSeconds) const
{
    return "QSOs: " + std::to_string(qsos()) + "   Points: " + std::to_string(points_) +
           "   Rate: " + std::to_string(recentRate(sessionSeconds)) + "/h (last 10 min), " +
           std::to_string(sessionRate(sessionSeconds)) + "/h (session)   Perfect: " +
           percentText(static_cast<std::uint64_t>(perfect_), times_.size()) + "%";
}

} // namespace zpt
