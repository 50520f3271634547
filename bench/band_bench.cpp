// The band conditions' figures: what rendering through the band costs, how
// well the receiver filter stops the noise beside its band, and that the
// callers' timing and pitch stay as they are under every preset.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/SessionCommands.h"
#include "core/Random.h"
#include "softkeyer/SoftKeyer.h"
#include "tests/softkeyer/BandListener.h"
#include "tests/softkeyer/ToneDecoder.h"

namespace {

using namespace zpt::softkeyer;

constexpr BandPreset presets[] = {BandPreset::Off, BandPreset::Light, BandPreset::Medium, BandPreset::Heavy};

// A seeded keyer hearing the commands through the band, in a running session.
struct BandKeyer {
    KeyerState state;
    zpt::MersenneRandom random{1};
    SoftKeyer keyer{state, random, 1};

    BandKeyer(const BandConditions& band, const std::string& commands)
    {
        keyer.setBandConditions(band);
        keyer.setSessionRunning(true);
        keyer.feed(commands);
    }
};

std::vector<float> renderBand(const std::string& commands, const BandConditions& band, double atLeastSeconds = 0)
{
    BandKeyer k(band, commands);
    std::vector<float> out;
    std::vector<float> period(256);
    const std::int64_t end =
        std::max<std::int64_t>(k.keyer.busyUntil() + 4800, static_cast<std::int64_t>(atLeastSeconds * sampleRate));
    while (k.keyer.position() < end) {
        k.keyer.render(period.data(), period.size());
        out.insert(out.end(), period.begin(), period.end());
    }
    return out;
}

void filterFigures()
{
    std::printf("Receiver filter (side tone 600 Hz): taps, delay, gain at the centre and at twice the bandwidth\n"
                "from it (designed response), and band noise rendered for 20 s measured beside the band\n");
    for (int bandwidth : BandConditions::bandwidths) {
        BandStage stage(1);
        BandConditions band = presetConditions(BandPreset::Heavy);
        band.bandwidthHz = bandwidth;
        band.staticPerMinute = 0;
        band.interferencePerHour = 0;
        stage.setConditions(band);
        const double centre = stage.centreHz();
        const double away = centre + 2.0 * bandwidth;
        const auto noise = renderBand("", band, 20.0);
        const double inside = listen::powerAt(noise, centre, sampleRate);
        const double beside = listen::powerAt(noise, away, sampleRate);
        std::printf("  %4d Hz: centre %6.1f Hz, %4zu taps, delay %5.2f ms; designed %+7.2f dB at %6.0f Hz; "
                    "noise there %6.1f dB below the band\n",
                    bandwidth, centre, stage.filterLength(), (stage.filterLength() - 1) / 2.0 * 1000.0 / sampleRate,
                    stage.filterGainDb(away) - stage.filterGainDb(centre), away,
                    10.0 * std::log10(inside / beside));
    }
    std::printf("\n");
}

// A caller sending PARIS, measured on the audio the band hands out: the filter,
// the fading and the AGC of the preset, its noise, static and interference left
// out so that the measurement sees the caller alone.
void timingAndPitchFigures()
{
    std::printf("Callers' timing and pitch under every preset (\"PARIS\" x 5, 20 wpm, filter + AGC of the preset;\n"
                "element lengths and span against the clean keyer's render measured the same way, without\n"
                "fading; pitch by zero crossings with the preset's fading and flutter; noise, static and\n"
                "interference left out of the measurement)\n");
    for (BandPreset preset : presets) {
        for (int pitch : {600, 700}) {
            BandConditions band = presetConditions(preset);
            band.noiseDb = BandConditions::quietestNoiseDb;
            band.staticPerMinute = 0;
            band.interferencePerHour = 0;
            BandConditions steady = band;
            steady.fading = false;
            steady.flutterShare = 0;
            // The receiver stays at its 600 Hz centre (no side tone is sent).
            const std::string commands =
                "<D,PARIS PARIS PARIS PARIS PARIS,A,1," + std::to_string(pitch) + ",20,200,><C,>";
            // Both renders mixed down and averaged over 10 ms, whole periods of
            // both pitches; the clean keyer's timing is exact (softkeyer_bench), so
            // what differs is what the band did.
            auto elementsOf = [pitch](const std::vector<float>& x) {
                const auto a = listen::detector(x, pitch, sampleRate, sampleRate / 100);
                return measure::elements(a, measure::peak(a) / 2);
            };
            const auto found = elementsOf(renderBand(commands, steady));
            const auto clean = elementsOf(renderBand(commands, presetConditions(BandPreset::Off)));
            const std::size_t marks = 5 * measure::parisMarks().size();
            if (found.size() != marks || clean.size() != marks) {
                std::printf("  %-6s %d Hz: %zu elements found\n", std::string(presetName(preset)).c_str(), pitch,
                            found.size());
                continue;
            }
            const double dit = 1.2 / 20 * sampleRate;
            double worst = 0;
            for (std::size_t i = 0; i < found.size(); ++i)
                worst = std::max(worst, std::abs(found[i].length() - clean[i].length()) / clean[i].length());
            const double spanError = (found.back().up - found.front().down) / (clean.back().up - clean.front().down) - 1.0;

            const auto faded = renderBand(commands, band);
            const auto fadedEnvelope = measure::envelope(faded, pitch, sampleRate);
            // Pitch inside each dah, away from its edges.
            const auto heard = measure::elements(fadedEnvelope, measure::peak(fadedEnvelope) / 10);
            double worstPitch = 0;
            double sumPitch = 0;
            int dahs = 0;
            for (const auto& e : heard) {
                if (e.length() < 2 * dit)
                    continue;
                const auto from = static_cast<std::size_t>(e.down + 0.01 * sampleRate);
                const auto to = static_cast<std::size_t>(e.up - 0.01 * sampleRate);
                const double p = measure::pitchByZeroCrossings(faded, from, to, sampleRate);
                worstPitch = std::max(worstPitch, std::abs(p / pitch - 1.0));
                sumPitch += p;
                ++dahs;
            }
            std::printf("  %-6s %d Hz: worst element %+.5f %%, whole span %+.5f %%; pitch over %d dahs %.4f Hz "
                        "(mean %+.5f %%, worst %.4f %%)\n",
                        std::string(presetName(preset)).c_str(), pitch, worst * 100, spanError * 100, dahs,
                        dahs ? sumPitch / dahs : 0.0, dahs ? (sumPitch / dahs / pitch - 1.0) * 100 : 0.0,
                        worstPitch * 100);
        }
    }
    std::printf("\n");
}

// Rendering a session in sound card periods through the band of a preset; the
// second argument is the bandwidth (250 Hz has the longest filter).
void BM_RenderThroughBand(benchmark::State& st)
{
    const std::string commands = sessionCommands();
    BandConditions band = presetConditions(static_cast<BandPreset>(st.range(0)));
    band.bandwidthHz = static_cast<int>(st.range(1));
    std::vector<float> buffer(256);
    std::int64_t samples = 0;
    for (auto _ : st) {
        BandKeyer k(band, commands);
        const std::int64_t end = k.keyer.busyUntil();
        while (k.keyer.position() < end) {
            k.keyer.render(buffer.data(), buffer.size());
            benchmark::DoNotOptimize(buffer.data());
        }
        samples += k.keyer.position();
    }
    st.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(samples) / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderThroughBand)
    ->ArgNames({"preset", "bandwidth"})
    ->Args({0, 500})
    ->Args({1, 500})
    ->Args({2, 500})
    ->Args({3, 500})
    ->Args({3, 250})
    ->Args({3, 2400})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    filterFigures();
    timingAndPitchFigures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
