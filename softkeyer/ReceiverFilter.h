#pragma once

#include <array>
#include <cstddef>

namespace zpt::softkeyer {

// One second-order section, a0 = 1.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// A band-pass filter as a cascade of second-order sections, designed off the
// audio thread and handed to it by value: running it allocates nothing.
struct FilterDesign {
    static constexpr std::size_t maxSections = 8;
    std::array<Biquad, maxSections> sections{};
    std::size_t count = 0;
    int rate = 48000;

    // The gain at a frequency, in dB.
    double gainDb(double hz) const;
    // The width of the band within which the gain is at least db below its
    // peak, from the lowest to the highest frequency that reaches it.
    double widthAt(double db) const;
};

// The receiver's selectivity: an elliptic band-pass (0.5 dB ripple, 65 dB
// stop band, order 12) whose -6 dB points lie bandwidth/2 either side of the
// centre, and 0 dB at the centre. Steep enough that a station one bandwidth
// off is gone, as a contest receiver's CW filter does it.
FilterDesign receiverFilter(double centreHz, double bandwidthHz, int rate);

// A gentle band-pass of the audio a receiver passes before its narrow filter
// (about 200 to 3000 Hz), where its AGC takes its level from.
FilterDesign roofingFilter(int rate);

// The running state of a design; samples go through in place.
class FilterState {
public:
    void reset() { z_ = {}; }
    float process(const FilterDesign& design, float x)
    {
        double v = x;
        for (std::size_t s = 0; s < design.count; ++s) {
            const Biquad& q = design.sections[s];
            auto& z = z_[s];
            const double y = q.b0 * v + z[0];
            z[0] = q.b1 * v - q.a1 * y + z[1];
            z[1] = q.b2 * v - q.a2 * y;
            v = y;
        }
        return static_cast<float>(v);
    }

private:
    std::array<std::array<double, 2>, FilterDesign::maxSections> z_{};
};

} // namespace zpt::softkeyer
