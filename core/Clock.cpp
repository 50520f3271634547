/*
 * Reads the system clock to the millisecond and converts it to a DateTime in UTC or local time
 * through gmtime_r and localtime_r. Also seeds the random source and draws inclusive uniform
 * integers from it.
 */
#include "core/Clock.h"

#include <chrono>
#include <ctime>

#include "core/Random.h"

namespace zpt {
namespace {

DateTime fromTm(const std::tm& tm, int millisecond)
{
    CivilTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    // tm_sec may be 60 on a leap second; it is held to 59 so the civil time stays in range.
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    t.millisecond = millisecond;
    return encodeDateTime(t);
}

template <typename Convert>
DateTime now(Convert convert)
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Whole seconds go to the broken-down conversion, and the remainder is kept as the
    // millisecond.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm {};
    convert(&seconds, &tm);
    return fromTm(tm, static_cast<int>(ms % 1000));
}

} // namespace

DateTime SystemClock::utcNow() const
{
    return now([](const std::time_t* t, std::tm* out) { ::gmtime_r(t, out); });
}

DateTime SystemClock::localNow() const
{
    return now([](const std::time_t* t, std::tm* out) { ::localtime_r(t, out); });
}

// Seeded from the clock's tick count cut to its low 32 bits, so each run draws differently.
MersenneRandom::MersenneRandom()
    : engine_(static_cast<std::uint32_t>(
          std::chrono::system_clock::now().time_since_epoch().count()))
{
}

MersenneRandom::MersenneRandom(std::uint32_t seed) : engine_(seed) {}

int MersenneRandom::uniform(int lo, int hi)
{
    // An empty range (hi < lo) gives lo instead of building a distribution with lo above hi.
    if (hi < lo)
        return lo;
    return std::uniform_int_distribution<int>(lo, hi)(engine_);
}

} // namespace zpt
