#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace zpt::softkeyer {

// splitmix64's step: a well-spread 64-bit number from any counter or seed.
inline std::uint64_t splitMix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The band's own random numbers: seeded, so a render can be repeated sample for
// sample, and owned by each stage, so nothing is shared between threads (the
// library's noise generators draw from one global, unseeded source).
// splitmix64 seeds xoshiro256**; normals by Marsaglia's polar method (no
// sine or cosine: the noise draws one normal for every sample).
class BandRandom {
public:
    explicit BandRandom(std::uint64_t seed)
    {
        for (auto& word : s_) {
            word = splitMix(seed);
            seed += 0x9E3779B97F4A7C15ull;
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // Uniform in (0, 1]: never 0, so its logarithm is finite.
    double uniform() { return static_cast<double>((next() >> 11) + 1) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int uniformInt(int lo, int hi)
    {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

    // Zero mean, unit variance.
    double normal()
    {
        if (haveSpare_) {
            haveSpare_ = false;
            return spare_;
        }
        double u, v, s;
        do {
            u = 2.0 * uniform() - 1.0;
            v = 2.0 * uniform() - 1.0;
            s = u * u + v * v;
        } while (s >= 1.0 || s == 0.0);
        const double f = std::sqrt(-2.0 * std::log(s) / s);
        spare_ = v * f;
        haveSpare_ = true;
        return u * f;
    }

    // Zero mean, unit variance, flat between -sqrt 3 and sqrt 3: the band's
    // white noise, one a sample. What the receiver hears of it through a
    // filter hundreds of samples long is Gaussian all the same, at a fraction
    // of the cost of a normal number.
    float white()
    {
        constexpr float scale = 2.0f * 1.7320508f * 0x1.0p-24f;
        return static_cast<float>(next() >> 40) * scale - 1.7320508f;
    }

    // Samples until the next event of a Poisson process with the given rate per second.
    double exponentialSeconds(double perSecond) { return -std::log(uniform()) / perSecond; }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t s_[4];
    double spare_ = 0.0;
    bool haveSpare_ = false;
};

} // namespace zpt::softkeyer
