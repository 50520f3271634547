#pragma once

#include <string>

namespace zpt {

// The date-time value the files and formats are built on: whole days since
// 1899-12-30 plus the time of day as the fraction.
using DateTime = double;

struct CivilTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

DateTime encodeDateTime(const CivilTime& t);
CivilTime decodeDateTime(DateTime value);

// Formats with the patterns the program uses: yyyy year, yy two-digit year,
// mm month (or minutes right after hh), mmm abbreviated month name, dd day,
// hh hour, nn minute, ss second; every other character is copied.
std::string formatDateTime(const std::string& pattern, DateTime value);

} // namespace zpt
