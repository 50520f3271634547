#pragma once

#include <cstddef>
#include <cstdint>

#include "softkeyer/BandRandom.h"

namespace zpt::softkeyer {

// The fading of one station's signal as the ionosphere moves: a complex
// Gaussian path gain, low-pass filtered to the fading rate, whose magnitude is
// Rayleigh distributed. The gain is drawn once a millisecond and followed
// linearly in between, so even 30 Hz flutter costs little.
class Fading {
public:
    static constexpr int stepSamples = 48;   // 1 kHz at 48 kHz

    // rateHz is the fading bandwidth (0.1..0.6 Hz slow fading, 3..30 Hz
    // flutter); depth 0..1 mixes a steady part in (1 is pure Rayleigh). The
    // mean power gain is 1, so fading never changes a station's average level.
    Fading(double rateHz, double depth, std::uint64_t seed, int rate = 48000);

    // The power gain |h|^2 of the next step (for statistics).
    double nextPower();
    // Multiplies count samples by the amplitude gain as it moves on.
    void apply(float* samples, std::size_t count);

private:
    double amplitudeStep();

    BandRandom random_;
    double a_;          // one-pole coefficient of each of the two sections
    double norm_;       // makes the mean power of the filtered path 1
    double depth_;
    double re1_ = 0, im1_ = 0, re2_ = 0, im2_ = 0;
    int step_;
    int phase_ = 0;     // samples into the current step
    float from_ = 1.0f;
    float to_ = 1.0f;
};

} // namespace zpt::softkeyer
