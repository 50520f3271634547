#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "softkeyer/MorseTiming.h"

namespace zpt::softkeyer {

// One text keyed as a sine tone. Each key-down rises and each key-up falls along
// a raised cosine centred on the PARIS edge, so the tone is click-free and the
// element lengths measured at half amplitude are exactly the PARIS ones.
class Transmission {
public:
    // edgeSamples is the full length of one rise or fall; it is shortened to one
    // dit at speeds where a dit is shorter than the edge.
    Transmission(KeyingPlan plan, double pitchHz, double amplitude, std::int64_t edgeSamples,
                 int rate = sampleRate);

    // Samples from the start of the transmission (the first rise) to the end of
    // the last fall.
    std::int64_t length() const { return length_; }
    // The first key-down and the last key-up, at half amplitude, from the start.
    std::int64_t firstDown() const { return lead_; }
    std::int64_t lastUp() const { return lead_ + plan_.span; }
    const KeyingPlan& plan() const { return plan_; }

    // Adds the samples [from, from + count) of this transmission into out;
    // positions outside it add nothing.
    void addInto(std::int64_t from, float* out, std::size_t count) const;
    // The same, with the tone's quadrature (cosine for sine) added into a
    // second buffer, so a channel can turn the tone's phase.
    void addInto(std::int64_t from, float* out, float* quadrature, std::size_t count) const;

private:
    void addMark(const Mark& mark, std::int64_t from, float* out, float* quadrature, std::size_t count) const;

    KeyingPlan plan_;
    double omega_;
    double amplitude_;
    std::int64_t edge_;
    std::int64_t lead_;
    std::int64_t length_;
    std::vector<float> rise_;   // 0 .. 1 over one edge
};

} // namespace zpt::softkeyer
