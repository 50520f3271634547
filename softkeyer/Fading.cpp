#include "softkeyer/Fading.h"

#include "softkeyer/BandRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zpt::softkeyer {
namespace {

// A complex normal number of unit mean power, from a counter.
std::complex<double> complexNormal(std::uint64_t key)
{
    const std::uint64_t a = splitMix(key);
    const std::uint64_t b = splitMix(a ^ 0xD1B54A32D192ED03ull);
    const double u = (static_cast<double>(a >> 11) + 1.0) * 0x1.0p-53;
    const double v = static_cast<double>(b >> 11) * 0x1.0p-53;
    return std::polar(std::sqrt(-std::log(u)), 2.0 * std::numbers::pi * v);
}

} // namespace

Fading::Fading(double spreadHz, double scattered, std::uint64_t seed, int rate)
    : seed_(splitMix(seed)), spread_(std::max(spreadHz, 1e-3))
{
    scattered = std::clamp(scattered, 0.0, 1.0);
    scatter_ = std::sqrt(scattered);
    steady_ = std::sqrt(1.0 - scattered);
    // A Gaussian kernel of deviation sigmaT seconds gives a Gaussian power
    // spectrum of deviation 1 / (2 sqrt2 pi sigmaT); six steps to a deviation
    // keep the spectrum far inside the step rate, so following the gain
    // linearly between steps adds nothing audible.
    const double sigmaF = spread_ / 2.0;
    const double sigmaT = 1.0 / (2.0 * std::numbers::sqrt2 * std::numbers::pi * sigmaF);
    step_ = std::max<std::int64_t>(1, std::llround(sigmaT / 6.0 * rate));
    perStep_ = 1.0 / static_cast<double>(step_);
    const double sigmaSteps = sigmaT * rate / static_cast<double>(step_);
    double energy = 0;
    for (int k = -halfTaps; k <= halfTaps; ++k) {
        const double g = std::exp(-0.5 * k * k / (sigmaSteps * sigmaSteps));
        kernel_[k + halfTaps] = g;
        energy += g * g;
    }
    for (double& g : kernel_)
        g /= std::sqrt(energy);
}

std::complex<double> Fading::scatterAtStep(std::int64_t step)
{
    // Steps are asked for in order nearly always: the window of random numbers
    // moves on by one, and only the newest is drawn.
    if (step == noiseStep_ + 1 && noiseStep_ >= 0) {
        noise_[noiseAt_] = complexNormal(seed_ + static_cast<std::uint64_t>(step + halfTaps));
        noiseAt_ = noiseAt_ + 1 == taps ? 0 : noiseAt_ + 1;
    } else if (step != noiseStep_) {
        for (int k = -halfTaps; k <= halfTaps; ++k)
            noise_[k + halfTaps] = complexNormal(seed_ + static_cast<std::uint64_t>(step + k));
        noiseAt_ = 0;
    }
    noiseStep_ = step;
    std::complex<double> sum = 0;
    for (std::size_t k = 0, at = noiseAt_; k < taps; ++k, at = at + 1 == taps ? 0 : at + 1)
        sum += kernel_[k] * noise_[at];
    return sum;
}

std::complex<double> Fading::gainAtStep(std::int64_t step)
{
    return steady_ + (scatter_ > 0 ? scatter_ * scatterAtStep(step) : 0.0);
}

void Fading::moveTo(std::int64_t step)
{
    if (step == cachedStep_)
        return;
    if (step == cachedStep_ + 1)
        from_ = to_;
    else
        from_ = gainAtStep(step);
    to_ = gainAtStep(step + 1);
    cachedStep_ = step;
}

template <typename Each> void Fading::eachGain(std::int64_t from, std::size_t count, Each each)
{
    // Between two steps the gain goes in a straight line, each sample's from
    // its own place in the step, so it is the same however the samples are asked.
    for (std::size_t i = 0; i < count;) {
        const std::int64_t sample = from + static_cast<std::int64_t>(i);
        const std::int64_t step = sample >= 0 ? sample / step_ : (sample - step_ + 1) / step_;
        moveTo(step);
        const std::int64_t offset = sample - step * step_;
        const std::size_t n = std::min(count - i, static_cast<std::size_t>(step_ - offset));
        const auto re = static_cast<float>(from_.real()), im = static_cast<float>(from_.imag());
        const auto dre = static_cast<float>(to_.real() - from_.real()), dim = static_cast<float>(to_.imag() - from_.imag());
        const auto perStep = static_cast<float>(perStep_);
        for (std::size_t k = 0; k < n; ++k) {
            const float t = static_cast<float>(offset + static_cast<std::int64_t>(k)) * perStep;
            each(i + k, re + dre * t, im + dim * t);
        }
        i += n;
    }
}

std::complex<float> Fading::gainAt(std::int64_t sample)
{
    std::complex<float> h;
    eachGain(sample, 1, [&h](std::size_t, float re, float im) { h = {re, im}; });
    return h;
}

void Fading::apply(std::int64_t from, const float* inPhase, const float* quadrature, float* out, std::size_t count)
{
    eachGain(from, count, [=](std::size_t i, float re, float im) { out[i] += re * inPhase[i] + im * quadrature[i]; });
}

void Fading::multiply(std::int64_t from, float* re, float* im, std::size_t count)
{
    eachGain(from, count, [=](std::size_t i, float hr, float hi) {
        const float r = re[i] * hr - im[i] * hi;
        im[i] = re[i] * hi + im[i] * hr;
        re[i] = r;
    });
}

} // namespace zpt::softkeyer
