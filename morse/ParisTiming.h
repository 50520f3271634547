#pragma once

#include <stdint.h>

namespace zpt {
namespace morse {

// PARIS timing: a dit lasts 1.2 s / wpm. The moment a count of dits after the
// first key-down falls on, in clock ticks of the given rate, rounded to the
// nearest tick. Every edge of a text is placed from its start this way, so the
// rounding never adds up over a long text. Int is the integer type wide enough
// for units * 12 * rate (64-bit on the host, 32-bit on the keyer's chip).
template <typename Int>
constexpr Int ditsToTicks(Int units, Int wpm, Int rate)
{
    const Int perUnit = 6 * rate;   // 1.2 s = 6 / 5
    const Int denominator = 5 * wpm;
    return (units * perUnit * 2 + denominator) / (2 * denominator);
}

// The keyer's volume: the command's level (0..255) placed linearly between the
// bottom and the top of the calibrated range, rounded to the nearest step of
// the potentiometer. Bottom above top turns the range round.
constexpr uint8_t placedLevel(uint8_t level, uint8_t bottom, uint8_t top)
{
    const int32_t scaled = int32_t{bottom} * 255 + (int32_t{top} - int32_t{bottom}) * int32_t{level};
    return static_cast<uint8_t>((scaled + 127) / 255);
}

} // namespace morse
} // namespace zpt
