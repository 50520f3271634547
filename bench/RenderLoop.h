#pragma once

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "softkeyer/SoftKeyer.h"

// Renders everything the keyer was fed, a period at a time as a sound card
// asks for it; the samples rendered.
inline std::int64_t renderAll(zpt::softkeyer::SoftKeyer& keyer, std::vector<float>& period)
{
    const std::int64_t end = keyer.busyUntil();
    while (keyer.position() < end) {
        keyer.render(period.data(), period.size());
        benchmark::DoNotOptimize(period.data());
    }
    return keyer.position();
}

// Seconds of sound rendered in a second of CPU time.
inline benchmark::Counter timesRealTime(std::int64_t samples)
{
    return benchmark::Counter(static_cast<double>(samples) / zpt::softkeyer::sampleRate, benchmark::Counter::kIsRate);
}
