#pragma once

// Written in the part of C++ that the keyer's 8-bit chip also builds: no heap,
// no standard library beyond the fixed-width integers.
#include <stdint.h>

namespace zpt {
namespace morse {

// The International Morse code of one character in a byte: the elements from the
// lowest bit up (0 a dit, 1 a dah), then a single 1 that marks the end. "A" (.-)
// is 0b110. 0 for a character without a code. Lower case sounds as upper case.
constexpr uint8_t morseCode(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
    case 'A': return 0x06;     case 'B': return 0x11;     case 'C': return 0x15;     case 'D': return 0x09;
    case 'E': return 0x02;     case 'F': return 0x14;     case 'G': return 0x0B;     case 'H': return 0x10;
    case 'I': return 0x04;     case 'J': return 0x1E;     case 'K': return 0x0D;     case 'L': return 0x12;
    case 'M': return 0x07;     case 'N': return 0x05;     case 'O': return 0x0F;     case 'P': return 0x16;
    case 'Q': return 0x1B;     case 'R': return 0x0A;     case 'S': return 0x08;     case 'T': return 0x03;
    case 'U': return 0x0C;     case 'V': return 0x18;     case 'W': return 0x0E;     case 'X': return 0x19;
    case 'Y': return 0x1D;     case 'Z': return 0x13;     case '0': return 0x3F;     case '1': return 0x3E;
    case '2': return 0x3C;     case '3': return 0x38;     case '4': return 0x30;     case '5': return 0x20;
    case '6': return 0x21;     case '7': return 0x23;     case '8': return 0x27;     case '9': return 0x2F;
    case '/': return 0x29;     case '?': return 0x4C;     case '.': return 0x6A;     case ',': return 0x73;
    case '=': return 0x31;
    default: return 0;
    }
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
