/*
 * Small helpers shared by the core: byte-bounded and padded copies of UTF-8 text, timestamps for
 * records, the keyer's dit length and a sending-time estimate built on it, a forgiving decimal
 * parser, and ASCII-only case handling. Each function stands alone; only padToWidth builds on
 * boundedCopy, and sendingTimeEstimate on ditLengthMs.
 */
#include "core/Utility.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>

#include "core/Clock.h"
#include "morse/MorseCode.h"

namespace zpt {

std::string boundedCopy(std::string_view source, std::size_t n)
{
    if (source.size() <= n)
        return std::string(source);
    // Text is kept in the locale's encoding, UTF-8 here: a cut that would split a
    // letter's bytes goes back to the letter's first byte, so no half letter is left.
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(source[i]) & 0xC0) == 0x80; };
    // Index n exists here because source is longer than n. With "aé" (é as two bytes) and n = 2,
    // lead steps back to 1, the letter there needs 2 bytes, 1 + 2 exceeds 2, so n becomes 1 and
    // "a" is returned.
    std::size_t lead = n;
    while (lead > 0 && n - lead < 3 && continuation(lead))
        --lead;
    if (lead < n && !continuation(lead)) {
        const auto first = static_cast<unsigned char>(source[lead]);
        const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead + length > n)
            n = lead;
    }
    return std::string(source.substr(0, n));
}

std::string padToWidth(std::string_view source, std::size_t n)
{
    std::string out = boundedCopy(source, n);
    // The bounded copy may be shorter than n after a cut at a letter's start; the blanks make up
    // the rest.
    out.resize(n + 1, ' ');
    return out;
}

DateTime utcTimestamp(const Clock& clock)
{
    CivilTime t = decodeDateTime(clock.utcNow());
    t.millisecond = 0;
    return encodeDateTime(t);
}

DateTime fileDate(const std::string& path)
{
    struct stat st {};
    // A folder, a missing file or an unreadable one all give 0.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0)
        return 0;
    std::tm local {};
    const std::time_t when = st.st_mtime;
    if (!::localtime_r(&when, &local))
        return 0;
    CivilTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // Rounded down to an even second: 37 becomes 36.
    t.second = local.tm_sec / 2 * 2; // the packed file date keeps seconds in steps of 2
    return encodeDateTime(t);
}

int ditLengthMs(int wpm)
{
    static constexpr int table[] = {52, 49, 47, 45, 43, 41, 40, 38, 37, 36, 34,
                                    33, 32, 31, 30, 30, 29, 28, 27, 27, 26};
    // Speeds outside 20 to 40 read the nearest end of the table, so 10 wpm gives the same length
    // as 20.
    const int index = std::clamp(wpm, 20, 40) - 20;
    return table[index];
}

int sendingTimeEstimate(std::string_view text, int wpm)
{
    const long long d = ditLengthMs(wpm);
    long long sum = 0;
    for (char c : text) {
        if (c == ' ') {
            sum += 3 * d;
            continue;
        }
        if (c >= 'a' && c <= 'z')
            continue; // lower case has no pattern in the keyer's count
        const std::string_view pattern = morsePattern(c);
        // The pattern is looked up before this test but is not used for these signs.
        if (c == '?' || c == '.' || c == ',' || c == '=')
            continue; // only "/", digits and capitals are counted
        for (char element : pattern)
            sum += (element == '.' ? 2 : 4) * d;
    }
    // Halved at the end: a dot counts d, a dash 2d and a blank 1.5d; a letter of one dot and one
    // dash adds 3d.
    return static_cast<int>(std::min<long long>(sum / 2, INT_MAX));
}

std::int32_t decimalToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Capped at one past INT_MAX so that long long never overflows and "-2147483648" still
        // reaches INT_MIN; "  -12x" gives -12, and text with no digits gives 0.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
        ++i;
    }
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string toUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // The size test comes first, so strings of unequal length are never copied.
    return a.size() == b.size() && toUpperAscii(a) == toUpperAscii(b);
}

} // namespace zpt
