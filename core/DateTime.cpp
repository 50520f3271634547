/*
 * Converts between the day-count value (1899-12-30 is day 0, time of day as the fraction) and
 * calendar fields, and formats it with simple patterns. Both directions go through whole days
 * since 1970-01-01, counted in 400-year eras of 146097 days on a year that starts in March.
 * epochOffset moves between the two day origins. formatDateTime decodes once, then walks the
 * pattern.
 */
#include "core/DateTime.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zpt {
namespace {

constexpr std::int64_t msPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Starting the year in March puts the leap day last; January and February count as months of
    // the year before.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, so every era starts
    // on a multiple of 400.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// 1899-12-30 is day 0 of the date-time value.
const std::int64_t epochOffset = daysFromCivil(1899, 12, 30);

const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

DateTime encodeDateTime(const CivilTime& t)
{
    const std::int64_t days =
        daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) - epochOffset;
    // Example: 12:00:00.000 gives 43,200,000 ms out of 86,400,000, a fraction of 0.5.
    const double fraction =
        ((t.hour * 3600.0 + t.minute * 60.0 + t.second) * 1000.0 + t.millisecond) / msPerDay;
    return static_cast<double>(days) + fraction;
}

CivilTime decodeDateTime(DateTime value)
{
    // A value that is NaN, infinite or over three million days decodes as day 0 at midnight.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        value = 0; // far outside any calendar the program shows
    // Rounding to whole milliseconds before the split keeps a value just under midnight from
    // showing 23:59:59.999 wrongly.
    std::int64_t totalMs = std::llround(value * msPerDay);
    std::int64_t days = totalMs / msPerDay;
    std::int64_t ms = totalMs % msPerDay;
    // Division truncates toward zero, so a negative remainder is moved into the day before: -0.25
    // gives days 0 and ms -21,600,000, which becomes days -1, 18:00, 1899-12-29.
    if (ms < 0) {
        ms += msPerDay;
        --days;
    }
    CivilTime t;
    civilFromDays(days + epochOffset, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

std::string formatDateTime(const std::string& pattern, DateTime value)
{
    const CivilTime t = decodeDateTime(value);
    std::string out;
    std::size_t i = 0;
    auto startsWith = [&](const char* token) { return pattern.compare(i, std::char_traits<char>::length(token), token) == 0; };
    while (i < pattern.size()) {
        // Longer tokens are tried first, so "yyyy" is never read as two "yy" and "mmm" never as
        // "mm" and a letter.
        if (startsWith("yyyy")) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d", t.year);
            out += buf;
            i += 4;
        } else if (startsWith("yy")) {
            out += twoDigits(t.year % 100);
            i += 2;
        } else if (startsWith("mmm")) {
            out += monthNames[t.month - 1];
            i += 3;
        } else if (startsWith("mm")) {
            out += twoDigits(t.month);
            i += 2;
        } else if (startsWith("dd")) {
            out += twoDigits(t.day);
            i += 2;
        } else if (startsWith("hh")) {
            out += twoDigits(t.hour);
            i += 2;
        } else if (startsWith("nn")) {
            out += twoDigits(t.minute);
            i += 2;
        } else if (startsWith("ss")) {
            out += twoDigits(t.second);
            i += 2;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

} // namespace zpt
