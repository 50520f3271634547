// The look-ahead gain that holds the band under a ceiling without clipping it.

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "softkeyer/LookAheadGain.h"

namespace zpt::softkeyer {
namespace {

constexpr int rate = 48000;
constexpr double ceiling = 0.5;

std::vector<float> through(LookAheadGain& gain, const std::vector<float>& x)
{
    std::vector<float> out;
    for (float v : x)
        out.push_back(gain.apply(v, std::abs(v), ceiling));
    return out;
}

std::vector<float> signal(std::size_t length, const std::function<float(std::size_t)>& at)
{
    std::vector<float> x(length);
    for (std::size_t n = 0; n < length; ++n)
        x[n] = at(n);
    return x;
}

float tone(std::size_t n, double hz) { return static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * double(n) / rate)); }

TEST(LookAheadGain, nothingLeavesAboveTheCeilingWhateverArrives)
{
    struct Case {
        std::string what;
        std::vector<float> x;
    };
    const std::vector<Case> cases{
        {"a single click out of silence", signal(2000, [](std::size_t n) { return n == 700 ? 8.0f : 0.0f; })},
        {"a loud tone starting at full strength", signal(9600, [](std::size_t n) { return 3.0f * tone(n, 600); })},
        {"a low tone, its peaks far apart", signal(9600, [](std::size_t n) { return 2.0f * tone(n, 120); })},
        {"a tone with sudden spikes on it",
         signal(9600, [](std::size_t n) { return 0.4f * tone(n, 800) + (n % 997 == 0 ? -5.0f : 0.0f); })},
    };
    for (const Case& c : cases) {
        LookAheadGain gain(193, 0.02, 0.05, rate);
        const auto out = through(gain, c.x);
        for (std::size_t n = 0; n < out.size(); ++n)
            ASSERT_LE(std::abs(out[n]), ceiling) << c.what << " at sample " << n;
    }
}

TEST(LookAheadGain, underTheCeilingTheSignalOnlyComesLater)
{
    LookAheadGain gain(145, 0.15, 0.3, rate);
    const auto x = signal(4800, [](std::size_t n) { return 0.45f * tone(n, 650); });
    const auto out = through(gain, x);
    for (std::size_t n = gain.delay(); n < x.size(); ++n)
        ASSERT_EQ(out[n], x[n - gain.delay()]) << n;
}

TEST(LookAheadGain, theGainFallsBeforeAPeakHoldsAndComesBackSlowly)
{
    // A steady tone under the ceiling with one loud click in the middle.
    const std::size_t click = 4800;
    const auto x = signal(48000, [click](std::size_t n) { return 0.25f * tone(n, 500) + (n == click ? 4.0f : 0.0f); });
    LookAheadGain gain(145, 0.15, 0.3, rate);
    const auto out = through(gain, x);
    const std::size_t d = gain.delay();
    auto gainAt = [&](std::size_t n) {
        // Over one period of the tone, what came out against what went in.
        double in = 0, o = 0;
        for (std::size_t k = n; k < n + 96; ++k) {
            in += std::abs(x[k]);
            o += std::abs(out[k + d]);
        }
        return o / in;
    };
    EXPECT_NEAR(gainAt(click - 500), 1.0, 1e-6) << "untouched well before the click";
    EXPECT_LT(std::abs(out[click + d]), ceiling + 1e-6);
    EXPECT_LT(gainAt(click - 70), 0.9) << "already down as the click comes";
    EXPECT_LT(gainAt(click + 4800), 0.2) << "held a tenth of a second after it";
    const double recovering = gainAt(click + 24000);
    EXPECT_GT(recovering, gainAt(click + 4800)) << "coming back half a second after it";
    EXPECT_LT(recovering, 1.0) << "but slowly";
}

} // namespace
} // namespace zpt::softkeyer
