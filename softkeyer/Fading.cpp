#include "softkeyer/Fading.h"

#include <cmath>
#include <numbers>

namespace zpt::softkeyer {

Fading::Fading(double rateHz, double depth, std::uint64_t seed, int rate)
    : random_(seed), depth_(depth), step_(rate / 1000)
{
    const double stepsPerSecond = static_cast<double>(rate) / step_;
    a_ = std::exp(-2.0 * std::numbers::pi * rateHz / stepsPerSecond);
    // Energy of the impulse response of two equal one-pole sections:
    // (1-a)^4 * sum (n+1)^2 a^2n = (1-a)^4 (1+a^2) / (1-a^2)^3.
    const double a2 = a_ * a_;
    norm_ = std::pow(1.0 - a_, 4) * (1.0 + a2) / std::pow(1.0 - a2, 3);
    // Run the filter into its steady state so the first gains are already Rayleigh.
    const int settle = static_cast<int>(8.0 / (1.0 - a_));
    for (int i = 0; i < settle; ++i)
        nextPower();
    to_ = static_cast<float>(amplitudeStep());
    from_ = to_;
}

double Fading::nextPower()
{
    const double g = 1.0 - a_;
    // Each component of the driving noise has variance 1/2, so E|x|^2 = 1.
    re1_ = a_ * re1_ + g * random_.normal() * std::numbers::sqrt2 / 2;
    im1_ = a_ * im1_ + g * random_.normal() * std::numbers::sqrt2 / 2;
    re2_ = a_ * re2_ + g * re1_;
    im2_ = a_ * im2_ + g * im1_;
    return (re2_ * re2_ + im2_ * im2_) / norm_;
}

double Fading::amplitudeStep() { return std::sqrt((1.0 - depth_) + depth_ * nextPower()); }

void Fading::apply(float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (phase_ == step_) {
            phase_ = 0;
            from_ = to_;
            to_ = static_cast<float>(amplitudeStep());
        }
        samples[i] *= from_ + (to_ - from_) * (static_cast<float>(phase_) / static_cast<float>(step_));
        ++phase_;
    }
}

} // namespace zpt::softkeyer
