#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zpt::softkeyer {

// A gain control that sees a short way ahead: the signal comes out delayed by
// window - 1 samples, and the gain is already down when a peak gets there, so
// no sample leaves above the ceiling. The gain falls smoothly - the least of
// what each sample of the window asks, averaged by a triangular kernel no
// longer than the window - so it adds no click and no splatter far from what
// it controls; it holds for a while, then comes back slowly.
//
// Everything is of fixed size and the averaging is in whole numbers, so the
// gain is the same sample for sample however the signal is cut into blocks.
class LookAheadGain {
public:
    static constexpr std::size_t maxWindow = 512;

    LookAheadGain(std::size_t window, double holdSeconds, double releaseSeconds, int rate);

    // Takes the next sample and what it asks of the gain (its level, against
    // the ceiling), and gives back the sample window - 1 before it with its
    // gain applied.
    float apply(float x, double level, double ceiling)
    {
        return delayed(x) * static_cast<float>(next(level > ceiling ? ceiling / level : 1.0));
    }

    std::size_t delay() const { return window_ - 1; }

private:
    static constexpr std::uint64_t unity = std::uint64_t{1} << 30;

    float delayed(float x);
    double next(double wanted);

    std::size_t window_;
    std::size_t firstBox_, secondBox_;
    std::int64_t holdSamples_;
    double rise_;

    // The least wanted gain of the last window samples: a queue of candidates,
    // each smaller than the ones after it.
    struct Candidate {
        std::int64_t at;
        std::uint32_t gain;
    };
    std::array<Candidate, maxWindow> least_{};
    std::size_t leastHead_ = 0, leastSize_ = 0;
    std::int64_t at_ = 0;

    std::array<std::uint32_t, maxWindow> firstRing_{};
    std::array<std::uint64_t, maxWindow> secondRing_{};
    std::size_t firstAt_ = 0, secondAt_ = 0;
    std::uint64_t firstSum_, secondSum_;

    std::array<float, maxWindow> line_{};
    std::size_t lineAt_ = 0;

    double gain_ = 1.0;
    std::int64_t hold_ = 0;
};

} // namespace zpt::softkeyer
