#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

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

// The running state of a design.
class FilterState {
public:
    void reset() { z_ = {}; }
    float process(const FilterDesign& design, float x)
    {
        float y;
        process(design, &x, &y, 1);
        return y;
    }
    // Runs count samples from in to out. With silenceEnds, a sample of
    // silence in whose output the filter has rung down below hearing ends
    // the ringing there: from then on silence is exact silence again.
    void process(const FilterDesign& design, const float* in, float* out, std::size_t count, bool silenceEnds = false)
    {
        switch (design.count) {
        case 0: std::copy_n(in, count, out); break;
        case 1: run<1>(design, in, out, count, silenceEnds); break;
        case 2: run<2>(design, in, out, count, silenceEnds); break;
        case 3: run<3>(design, in, out, count, silenceEnds); break;
        case 4: run<4>(design, in, out, count, silenceEnds); break;
        case 5: run<5>(design, in, out, count, silenceEnds); break;
        case 6: run<6>(design, in, out, count, silenceEnds); break;
        case 7: run<7>(design, in, out, count, silenceEnds); break;
        default: run<8>(design, in, out, count, silenceEnds); break;
        }
    }

private:
    // The number of sections fixed, the whole state stays in registers and
    // the sections of neighbouring samples overlap in the processor.
    template <std::size_t N>
    void run(const FilterDesign& design, const float* in, float* out, std::size_t count, bool silenceEnds)
    {
        static_assert(N <= FilterDesign::maxSections);
        std::array<Biquad, N> q;
        std::array<double, N> z0, z1;
        for (std::size_t s = 0; s < N; ++s) {
            q[s] = design.sections[s];
            z0[s] = z_[s][0];
            z1[s] = z_[s][1];
        }
        for (std::size_t i = 0; i < count; ++i) {
            double v = in[i];
            [&]<std::size_t... S>(std::index_sequence<S...>) {
                ((void)[&] {
                    const double y = q[S].b0 * v + z0[S];
                    z0[S] = q[S].b1 * v - q[S].a1 * y + z1[S];
                    z1[S] = q[S].b2 * v - q[S].a2 * y;
                    v = y;
                }(),
                 ...);
            }(std::make_index_sequence<N>{});
            float y = static_cast<float>(v);
            if (silenceEnds && in[i] == 0.0f && std::abs(y) < 1e-6f) {
                z0 = {};
                z1 = {};
                y = 0.0f;
            }
            out[i] = y;
        }
        for (std::size_t s = 0; s < N; ++s)
            z_[s] = {z0[s], z1[s]};
    }

    std::array<std::array<double, 2>, FilterDesign::maxSections> z_{};
};

} // namespace zpt::softkeyer
