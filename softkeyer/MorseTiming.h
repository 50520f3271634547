#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zpt::softkeyer {

inline constexpr int sampleRate = 48000;

// PARIS timing: a dit lasts 1200 / wpm ms, a dah three dits; one dit between
// the elements of a character, three between characters, seven between words.
std::chrono::duration<double, std::milli> ditLength(int wpm);

// One key-down, in samples from the start of the text.
struct Mark {
    std::int64_t down = 0;
    std::int64_t up = 0;
    bool operator==(const Mark&) const = default;
};

// When the key goes down and up while a text is sent, and how long the text
// lasts from the first key-down to the last key-up.
struct KeyingPlan {
    std::vector<Mark> marks;
    std::int64_t span = 0;
    // The text as sounded: upper case, without the characters the keyer cannot
    // send, blanks collapsed.
    std::string sounded;
};

// Characters without a Morse pattern are skipped; a run of blanks is one word
// gap. Every edge is placed from the start of the text by its count of dits, so
// rounding to whole samples never piles up over a long text.
KeyingPlan planKeying(std::string_view text, int wpm, int rate = sampleRate);

} // namespace zpt::softkeyer
