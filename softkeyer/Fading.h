#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

namespace zpt::softkeyer {

// One station's path through the ionosphere: a complex gain, a steady part
// plus a scattered part whose Doppler spectrum is Gaussian (the Watterson
// model), so the magnitude is Rician (Rayleigh when all of it is scattered) and
// the tone is spread by the Doppler spread. The gain is a function of time
// alone: drawn from the seed and the step number, so the path keeps moving
// while the station is silent, and a render is the same whatever the blocks.
class Fading {
public:
    // spreadHz is the two-sided Doppler spread (twice the standard deviation
    // of the Gaussian spectrum); scattered 0..1 is the share of the power in
    // the scattered part (1 is pure Rayleigh). The mean power gain is 1.
    Fading(double spreadHz, double scattered, std::uint64_t seed, int rate = 48000);
    Fading() = default;

    // The gain at a sample, counted from the keyer's start. Calls may jump
    // to any time; in order they cost one step's sum every stepSamples().
    std::complex<float> gainAt(std::int64_t sample);
    // The power gain |h|^2 at a step (for statistics).
    double powerAtStep(std::int64_t step) { return std::norm(gainAtStep(step)); }
    std::int64_t stepSamples() const { return step_; }
    double spreadHz() const { return spread_; }

    // Adds the tone e(t) sin(wt + phase of h) |h| to out, given the tone
    // e(t) sin(wt) and its quadrature e(t) cos(wt), count samples from `from`.
    void apply(std::int64_t from, const float* inPhase, const float* quadrature, float* out, std::size_t count);
    // Multiplies the complex gains (re, im) of count samples from `from` by
    // this path's, as a signal passes through two paths one after the other.
    void multiply(std::int64_t from, float* re, float* im, std::size_t count);

private:
    static constexpr int halfTaps = 21;   // the Gaussian kernel to 3.5 of its deviations either side
    static constexpr int taps = 2 * halfTaps + 1;

    std::complex<double> gainAtStep(std::int64_t step);
    std::complex<double> scatterAtStep(std::int64_t step);
    // Calls each(i, h) for the samples from + i, i < count, a step at a time.
    template <typename Each> void eachGain(std::int64_t from, std::size_t count, Each each);
    void moveTo(std::int64_t step);

    std::uint64_t seed_ = 0;
    double spread_ = 0;
    double steady_ = 1;
    double scatter_ = 0;
    std::int64_t step_ = 48000;
    double perStep_ = 1.0 / 48000;
    double kernel_[taps] = {};
    // The random numbers the kernel covers at the step last summed, oldest first from noiseAt_.
    std::complex<double> noise_[taps] = {};
    std::size_t noiseAt_ = 0;
    std::int64_t noiseStep_ = -1;
    std::int64_t cachedStep_ = -1;
    std::complex<double> from_{1, 0}, to_{1, 0};
};

} // namespace zpt::softkeyer
