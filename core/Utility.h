#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/DateTime.h"

namespace zpt {

class Clock;

// Field widths of the program's records and messages.
namespace width {
inline constexpr std::size_t call = 12;
inline constexpr std::size_t name = 12;
inline constexpr std::size_t number = 5;
inline constexpr std::size_t text = 100;
inline constexpr std::size_t callerLine = 100;
inline constexpr std::size_t keyerMessage = 116;
inline constexpr std::size_t keyerMessageLong = 120;
inline constexpr std::size_t reviewLine = 150;
} // namespace width

// At most n bytes of source, never ending inside a multi-byte letter.
std::string boundedCopy(std::string_view source, std::size_t n);

// Bounded copy of n characters, then blanks until the text is n+1 long: a padded
// field always ends in at least one blank.
std::string padToWidth(std::string_view source, std::size_t n);

// The current UTC time to the second (milliseconds dropped).
DateTime utcTimestamp(const Clock& clock);

// A file's last-write time in local time, to two seconds; 0 when it cannot be read.
DateTime fileDate(const std::string& path);

// Milliseconds per Morse unit at a speed, from the keyer's table.
int ditLengthMs(int wpm);

// The estimated milliseconds the keyer needs to send text at wpm.
int sendingTimeEstimate(std::string_view text, int wpm);

// Optional leading blanks and sign, then decimal digits; 0 when there are none.
// Values beyond the 32-bit range are clamped to it.
std::int32_t decimalToInt(std::string_view text);

std::string toUpperAscii(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace zpt
