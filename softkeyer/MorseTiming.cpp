/*
 * Converts a speed in words per minute to a dit length, and walks a text's Morse elements, turning
 * each edge's dit count into a sample time while building the text as sounded.
 */
#include "softkeyer/MorseTiming.h"

#include "morse/MorseWalker.h"
#include "morse/ParisTiming.h"

namespace zpt::softkeyer {

std::chrono::duration<double, std::milli> ditLength(int wpm)
{
    // At 20 wpm, 1200 / 20 = 60 ms per dit.
    return std::chrono::duration<double, std::milli>(1200.0 / wpm);
}

KeyingPlan planKeying(std::string_view text, int wpm, int rate)
{
    KeyingPlan plan;
    auto at = [&](std::int64_t units) { return morse::ditsToTicks<std::int64_t>(units, wpm, rate); };
    morse::MorseWalker<std::string_view> walker(text);
    morse::UnitMark mark;
    while (walker.next(mark)) {
        if (mark.afterWordGap)
            plan.sounded.push_back(' ');
        if (mark.startsCharacter)
            plan.sounded.push_back(mark.character);
        plan.marks.push_back({at(mark.down), at(mark.up)});
    }
    // When the walker yields no mark, the span stays zero.
    plan.span = plan.marks.empty() ? 0 : plan.marks.back().up;
    return plan;
}

} // namespace zpt::softkeyer
