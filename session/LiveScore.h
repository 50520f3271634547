#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zpt {

// The running score of a session, as the status line under the main window
// shows it: QSOs, points, the hourly rate of the last ten minutes and of the
// whole session, and the share of perfect QSOs.
class LiveScore {
public:
    static constexpr std::int64_t recentWindowSeconds = 600;

    void reset();
    // A QSO judged when the session had run this many seconds (pauses left out).
    void add(std::int64_t sessionSeconds, int points, bool perfect);

    std::int32_t qsos() const { return static_cast<std::int32_t>(times_.size()); }
    std::int32_t points() const { return points_; }
    std::int32_t perfect() const { return perfect_; }
    // QSOs per hour over the last ten minutes; a session younger than that is
    // rated over the time it has run, at least a minute.
    std::int32_t recentRate(std::int64_t sessionSeconds) const;
    // QSOs per hour over the whole session, at least a minute.
    std::int32_t sessionRate(std::int64_t sessionSeconds) const;

    // "QSOs: 12   Points: 31   Rate: 72/h (last 10 min), 65/h (session)   Perfect: 58.33%"
    std::string text(std::int64_t sessionSeconds) const;

private:
    std::vector<std::int64_t> times_;
    std::int32_t points_ = 0;
    std::int32_t perfect_ = 0;
};

} // namespace zpt
