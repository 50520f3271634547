#pragma once

// Written in the part of C++ that the keyer's 8-bit chip also builds: no heap,
// no standard library beyond the fixed-width integers.
#include <stdint.h>

#if defined(__AVR__)
#include <avr/pgmspace.h>
#define ZPT_IN_FLASH PROGMEM
#define ZPT_READ_FLASH(byte) pgm_read_byte(&(byte))
#define ZPT_MORSE_CONSTEXPR inline
#else
#define ZPT_IN_FLASH
#define ZPT_READ_FLASH(byte) (byte)
#define ZPT_MORSE_CONSTEXPR constexpr
#endif

namespace zpt {
namespace morse {

// The International Morse code of one character in a byte: the elements from the
// lowest bit up (0 a dit, 1 a dah), then a single 1 that marks the end. "A" (.-)
// is 0b110. 0 for a character without a code. Lower case sounds as upper case.
// One table from "," to "Z"; on the keyer's chip it stays in flash, where the
// 2 KB of RAM do not have to hold it.
constexpr char firstCoded = ',';
constexpr char lastCoded = 'Z';

template <typename Unused = void>
struct MorseTable {
    static constexpr uint8_t codes[lastCoded - firstCoded + 1] ZPT_IN_FLASH = {
        0x73, 0,    0x6A, 0x29,                                         // , - . /
        0x3F, 0x3E, 0x3C, 0x38, 0x30, 0x20, 0x21, 0x23, 0x27, 0x2F,     // 0 .. 9
        0,    0,    0,    0x31, 0,    0x4C, 0,                          // : ; < = > ? @
        0x06, 0x11, 0x15, 0x09, 0x02, 0x14, 0x0B, 0x10, 0x04, 0x1E,     // A .. J
        0x0D, 0x12, 0x07, 0x05, 0x0F, 0x16, 0x1B, 0x0A, 0x08, 0x03,     // K .. T
        0x0C, 0x18, 0x0E, 0x19, 0x1D, 0x13,                             // U .. Z
    };
};

#if __cplusplus < 201703L
// Before C++17 the table needs its one definition outside the class.
template <typename Unused>
constexpr uint8_t MorseTable<Unused>::codes[lastCoded - firstCoded + 1];
#endif

ZPT_MORSE_CONSTEXPR uint8_t morseCode(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c < firstCoded || c > lastCoded)
        return 0;
    return ZPT_READ_FLASH(MorseTable<>::codes[c - firstCoded]);
}

constexpr char upperCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace morse
} // namespace zpt

#if !defined(__AVR__)
#include <string_view>

namespace zpt {

namespace morse::detail {

// Every character's pattern spelled out once, at compile time, from the codes above.
struct PatternTable {
    char text[256][8] = {};
    unsigned char length[256] = {};
};

constexpr PatternTable spellPatterns()
{
    PatternTable table;
    for (int i = 0; i < 256; ++i) {
        unsigned char n = 0;
        for (uint8_t code = morseCode(static_cast<char>(i)); code > 1; code = static_cast<uint8_t>(code >> 1))
            table.text[i][n++] = (code & 1) ? '-' : '.';
        table.length[i] = n;
    }
    return table;
}

inline constexpr PatternTable patterns = spellPatterns();

} // namespace morse::detail

// International Morse patterns of the characters the keyer sounds, "." dit and
// "-" dah. Lower case sounds as upper case; everything else has no pattern.
constexpr std::string_view morsePattern(char c)
{
    const auto i = static_cast<unsigned char>(c);
    return {morse::detail::patterns.text[i], morse::detail::patterns.length[i]};
}

} // namespace zpt
#endif
