#include "softkeyer/MorseTiming.h"

#include "morse/MorseCode.h"

namespace zpt::softkeyer {

std::chrono::duration<double, std::milli> ditLength(int wpm)
{
    return std::chrono::duration<double, std::milli>(1200.0 / wpm);
}

KeyingPlan planKeying(std::string_view text, int wpm, int rate)
{
    KeyingPlan plan;
    // Position of a dit boundary in samples, rounded to the nearest sample:
    // units * 1.2 s * rate / wpm, in integers so that it is exact.
    const std::int64_t perUnitNumerator = 6LL * rate;  // 1.2 s = 6 / 5
    const std::int64_t denominator = 5LL * wpm;
    auto at = [&](std::int64_t units) { return (units * perUnitNumerator * 2 + denominator) / (2 * denominator); };

    std::int64_t unit = 0;          // dits from the first key-down
    bool anyCharacter = false;
    bool wordGapPending = false;
    for (char c : text) {
        if (c == ' ') {
            wordGapPending = anyCharacter;
            continue;
        }
        std::string_view pattern = morsePattern(c);
        if (pattern.empty())
            continue;
        if (anyCharacter) {
            // The last element of the previous character already ended at unit.
            unit += wordGapPending ? 7 : 3;
            if (wordGapPending)
                plan.sounded.push_back(' ');
        }
        wordGapPending = false;
        anyCharacter = true;
        plan.sounded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (i > 0)
                unit += 1;
            const std::int64_t length = pattern[i] == '-' ? 3 : 1;
            plan.marks.push_back({at(unit), at(unit + length)});
            unit += length;
        }
    }
    plan.span = plan.marks.empty() ? 0 : plan.marks.back().up;
    return plan;
}

} // namespace zpt::softkeyer
