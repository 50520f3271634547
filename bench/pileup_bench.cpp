// A pileup through the band: eight callers answering one CQ at once under Heavy
// conditions, each with its own fading, rendered in sound card periods. The
// figure is how many times faster than real time the keyer mixes them.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/RenderLoop.h"
#include "core/Random.h"
#include "softkeyer/SoftKeyer.h"

namespace {

using namespace zpt::softkeyer;

// A CQ, eight callers loaded and each calling twice, at pitches across the
// receiver's band; then everybody calls again after a request.
std::string pileupCommands()
{
    const char* calls[] = {"K1ABC", "W2XYZ", "G3AAA", "N4BBB", "VE5CC", "DL6DD", "JA7EE", "OH8FF"};
    std::string commands = "<M,CQ TEST DE QX0Z,600,28,200,>";
    for (int slot = 1; slot <= 8; ++slot) {
        commands += "<P," + std::to_string(slot) + "," + calls[slot - 1] + ",BOB,12," + std::to_string(420 + 45 * slot) +
                    "," + std::to_string(20 + 2 * slot) + "," + std::to_string(60 + 20 * slot) + ",>";
    }
    for (int round = 0; round < 2; ++round) {
        if (round > 0)
            commands += "<M,?,600,28,200,>";
        for (int slot = 1; slot <= 8; ++slot)
            commands += "<K," + std::to_string(slot) + "," + std::to_string(100 + 170 * slot) + ",2,>";
    }
    return commands;
}

void BM_PileupOfEightThroughHeavyBand(benchmark::State& st)
{
    const std::string commands = pileupCommands();
    const BandConditions band = presetConditions(BandPreset::Heavy);
    std::vector<float> buffer(256);
    std::int64_t samples = 0;
    for (auto _ : st) {
        KeyerState state;
        zpt::MersenneRandom random{1};
        SoftKeyer keyer{state, random, 1};
        keyer.setBandConditions(band);
        keyer.setSessionRunning(true);
        keyer.feed(commands);
        samples += renderAll(keyer, buffer);
    }
    st.counters["x_realtime"] = timesRealTime(samples);
}
BENCHMARK(BM_PileupOfEightThroughHeavyBand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
