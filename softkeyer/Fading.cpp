#include "softkeyer/Fading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zpt::softkeyer {
namespace {

std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A complex normal number of unit mean power, from a counter.
std::complex<double> complexNormal(std::uint64_t key)
{
    const std::uint64_t a = mix(key);
    const std::uint64_t b = mix(a ^ 0xD1B54A32D192ED03ull);
    const double u = (static_cast<double>(a >> 11) + 1.0) * 0x1.0p-53;
    const double v = static_cast<double>(b >> 11) * 0x1.0p-53;
    return std::polar(std::sqrt(-std::log(u)), 2.0 * std::numbers::pi * v);
}

} // namespace

Fading::Fading(double spreadHz, double scattered, std::uint64_t seed, int rate)
    : seed_(mix(seed)), spread_(std::max(spreadHz, 1e-3))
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

std::complex<double> Fading::scatterAtStep(std::int64_t step) const
{
    std::complex<double> sum = 0;
    for (int k = -halfTaps; k <= halfTaps; ++k)
        sum += kernel_[k + halfTaps] * complexNormal(seed_ + static_cast<std::uint64_t>(step + k));
    return sum;
}

std::complex<double> Fading::gainAtStep(std::int64_t step)
{
    return steady_ + (scatter_ > 0 ? scatter_ * scatterAtStep(step) : 0.0);
}

std::complex<float> Fading::gainAt(std::int64_t sample)
{
    const std::int64_t step = sample >= 0 ? sample / step_ : (sample - step_ + 1) / step_;
    if (step != cachedStep_) {
        if (step == cachedStep_ + 1) {
            from_ = to_;
        } else {
            from_ = gainAtStep(step);
        }
        to_ = gainAtStep(step + 1);
        cachedStep_ = step;
    }
    const double t = static_cast<double>(sample - step * step_) / static_cast<double>(step_);
    const std::complex<double> h = from_ + (to_ - from_) * t;
    return {static_cast<float>(h.real()), static_cast<float>(h.imag())};
}

void Fading::apply(std::int64_t from, const float* inPhase, const float* quadrature, float* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::complex<float> h = gainAt(from + static_cast<std::int64_t>(i));
        out[i] += h.real() * inPhase[i] + h.imag() * quadrature[i];
    }
}

} // namespace zpt::softkeyer
