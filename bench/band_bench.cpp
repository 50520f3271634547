// The band conditions' figures: what rendering through the band costs, how
// well the receiver filter stops the noise beside its band, and that the
// callers' timing and pitch stay as they are under every preset.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/RenderLoop.h"
#include "bench/SessionCommands.h"
#include "core/Random.h"
#include "softkeyer/PortAudioOutput.h"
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
    std::printf("Receiver filter (side tone 600 Hz): designed -6 dB and -60 dB widths, shape factor, level at\n"
                "20 and 100 Hz and one bandwidth off; band noise rendered for 20 s, measured one bandwidth off\n");
    for (int bandwidth : BandConditions::bandwidths) {
        BandStage stage(1);
        BandConditions band = presetConditions(BandPreset::Heavy);
        band.bandwidthHz = bandwidth;
        band.staticPerMinute = 0;
        band.interferencePerHour = 0;
        stage.setConditions(band);
        const FilterDesign& f = stage.filter();
        const double centre = stage.centreHz();
        const double w6 = f.widthAt(-6.0);
        const double w60 = f.widthAt(-60.0);
        const auto noise = renderBand("", band, 20.0);
        const double inside = listen::powerAt(noise, centre, sampleRate);
        const double beside = listen::powerAt(noise, centre + bandwidth, sampleRate);
        std::printf("  %4d Hz: centre %6.1f Hz, %zu sections; -6 dB %7.1f Hz, -60 dB %7.1f Hz, shape %.2f; "
                    "20 Hz %6.1f dB, 100 Hz %6.1f dB, +1 bw %6.1f dB; noise +1 bw %5.1f dB down\n",
                    bandwidth, centre, f.count, w6, w60, w60 / w6, f.gainDb(20), f.gainDb(100),
                    f.gainDb(centre + bandwidth), 10.0 * std::log10(inside / beside));
    }
    std::printf("\n");
}

// Static crashes at the heaviest rate: what is heard of them outside the passband.
void staticFigures()
{
    std::printf("Static (30 crash bursts a minute, noise -30 dB, 60 s): level in the passband over the level\n"
                "from one bandwidth off (at least 2 kHz) to 6 kHz, and the share of the heard energy above the band\n");
    for (int bandwidth : BandConditions::bandwidths) {
        BandConditions band = presetConditions(BandPreset::Heavy);
        band.bandwidthHz = bandwidth;
        band.fading = false;
        band.interferencePerHour = 0;
        band.staticPerMinute = 30;
        const auto heard = renderBand("", band, 60.0);
        const double centre = std::max(600.0, bandwidth / 2.0 + 200.0);
        const double inside = listen::powerAt(heard, centre, sampleRate);
        double outside = 0;
        const double beside = std::max(2000.0, centre + bandwidth);
        for (double hz = beside; hz <= 6000; hz += 250)
            outside = std::max(outside, listen::powerAt(heard, hz, sampleRate));
        double total = 0, high = 0;
        for (double hz = 10; hz < 12000; hz += 10) {
            const double p = listen::powerAt(heard, hz, sampleRate);
            total += p;
            high += hz > beside ? p : 0.0;
        }
        std::printf("  %4d Hz: in band over %.0f-6000 Hz %5.1f dB; energy above %.0f Hz %.2e of all\n", bandwidth,
                    beside, 10.0 * std::log10(inside / outside), beside, high / total);
    }
    std::printf("\n");
}

// The user's own messages at the top level under every preset, crashes all
// through them: the loudest sample of the mix.
void sideToneFigures()
{
    std::printf("Side tone at the top level (V 255, messages at level 255) with a session running, 30 crash\n"
                "bursts a minute: loudest sample of the mix, full scale 1.0\n");
    const std::string commands = "<V,255,><U,0,>" + sessionCommands();
    for (BandPreset preset : presets) {
        for (bool qsk : {false, true}) {
            BandConditions band = presetConditions(preset);
            if (band.on())
                band.staticPerMinute = 30;
            band.qsk = qsk;
            std::string loud = commands;
            for (std::size_t at = loud.find(",200,>"); at != std::string::npos; at = loud.find(",200,>", at))
                loud.replace(at, 6, ",255,>");
            const auto mix = renderBand(loud, band);
            float peak = 0;
            for (float v : mix)
                peak = std::max(peak, std::abs(v));
            std::printf("  %-6s %-4s peak %.4f (%.2f dBFS) over %.0f s\n", std::string(presetName(preset)).c_str(),
                        qsk ? "QSK" : "semi", peak, 20.0 * std::log10(peak), mix.size() / double(sampleRate));
            if (!band.on())
                break;
        }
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
        samples += renderAll(k.keyer, buffer);
    }
    st.counters["x_realtime"] = timesRealTime(samples);
}
BENCHMARK(BM_RenderThroughBand)
    ->ArgNames({"preset", "bandwidth"})
    ->ArgsProduct({{0, 1, 2, 3}, {250, 500, 1000, 2400}})
    ->Unit(benchmark::kMillisecond);

// A sound card's clock against the keyer, as a callback-driven card runs it:
// whenever a period's room is free in its buffer it asks for the next period,
// and the buffer must never run dry. The keyer renders a whole session under
// Heavy at 250 Hz (the dearest setting) on an ordinary thread while the
// machine does whatever else it does.
struct CardRun {
    double bufferSeconds;
    long underruns = 0;
    double silentMs = 0;
    double longestRenderMs = 0;
    double latestWakeMs = 0;
};

void runCard(CardRun& run, double seconds)
{
    BandConditions band = presetConditions(BandPreset::Heavy);
    band.bandwidthHz = 250;
    std::string commands;
    while (commands.size() < static_cast<std::size_t>(seconds) * 40)
        commands += sessionCommands();
    BandKeyer k(band, commands);
    using Clock = std::chrono::steady_clock;
    const std::int64_t period = 256;
    const auto bufferFrames = static_cast<std::int64_t>(run.bufferSeconds * sampleRate);
    const std::int64_t total = static_cast<std::int64_t>(seconds * sampleRate);
    std::vector<float> buffer(static_cast<std::size_t>(period));
    auto framesAt = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count() * sampleRate / 1'000'000;
    };
    std::int64_t delivered = 0;
    while (delivered < bufferFrames) {
        k.keyer.render(buffer.data(), buffer.size());
        delivered += period;
    }
    const auto start = Clock::now();
    while (framesAt(Clock::now() - start) < total) {
        const auto due = start + std::chrono::microseconds((delivered + period - bufferFrames) * 1'000'000 / sampleRate);
        std::this_thread::sleep_until(due);
        const auto woke = Clock::now();
        run.latestWakeMs = std::max(run.latestWakeMs, std::chrono::duration<double, std::milli>(woke - due).count());
        k.keyer.render(buffer.data(), buffer.size());
        const auto done = Clock::now();
        run.longestRenderMs = std::max(run.longestRenderMs, std::chrono::duration<double, std::milli>(done - woke).count());
        const std::int64_t played = framesAt(done - start);
        if (played > delivered) {
            // The card ran dry and played silence until this period came.
            ++run.underruns;
            run.silentMs += static_cast<double>(played - delivered) * 1000.0 / sampleRate;
            delivered = played;
        }
        delivered += period;
    }
}

int underrunFigures(double seconds)
{
    std::printf("Simulated sound card, %.0f s session under Heavy at 250 Hz, 256-frame periods, machine load %.1f\n",
                seconds, [] {
                    double load = 0;
                    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
                        if (std::fscanf(f, "%lf", &load) != 1)
                            load = 0;
                        std::fclose(f);
                    }
                    return load;
                }());
    std::vector<CardRun> runs{{PortAudioOutput::bufferSeconds}, {2.0 * 256 / sampleRate}};
    std::vector<std::thread> threads;
    for (CardRun& r : runs)
        threads.emplace_back([&r, seconds] { runCard(r, seconds); });
    for (std::thread& t : threads)
        t.join();
    for (const CardRun& r : runs)
        std::printf("  buffer %5.1f ms: %ld underruns, %.1f ms of silence; longest period render %.2f ms, "
                    "latest wake-up %.1f ms\n",
                    r.bufferSeconds * 1000.0, r.underruns, r.silentMs, r.longestRenderMs, r.latestWakeMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--underruns")
        return underrunFigures(argc > 2 ? std::atof(argv[2]) : 600.0);
    // --costs: the render costs alone, for a profiler.
    const bool costsOnly = first == "--costs";
    if (costsOnly) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    if (!costsOnly) {
        filterFigures();
        staticFigures();
        sideToneFigures();
        timingAndPitchFigures();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
