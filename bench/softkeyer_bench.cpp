// The software keyer's figures: timing against PARIS and the key-click edge,
// both measured on rendered audio; latency from the pseudo-terminal to the audio
// output; synthesis speed.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/RenderLoop.h"
#include "bench/SessionCommands.h"
#include "core/Random.h"
#include "softkeyer/PacedOutput.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SoftKeyerPort.h"
#include "softkeyer/WavWriter.h"
#include "tests/softkeyer/ToneDecoder.h"

namespace {

using namespace zpt::softkeyer;
using Clock = std::chrono::steady_clock;

// Returns a fresh name under /tmp. mkstemp fills in the XXXXXX and creates the file; the
// descriptor is closed at once because only the name is used, and WavWriter opens that path
// itself. A failed mkstemp is not reported; the name is returned either way.
std::string scratchWav()
{
    char name[] = "/tmp/zpt-softkeyer-bench-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0)
        ::close(fd);
    return std::string(name);
}

// Renders the commands with a fixed random seed, so every run gives the same audio. It writes the
// audio to a scratch WAV file, reads that file back as measure::Wav and deletes it. The figures
// are therefore taken from the written 16-bit file, not from the float buffers.
measure::Wav renderToWav(const std::string& commands, int edgeMs = 5)
{
    KeyerState state;
    state.setEdgeMs(edgeMs);
    zpt::MersenneRandom random(1);
    SoftKeyer keyer(state, random);
    const std::string path = scratchWav();
    {
        WavWriter wav(path, sampleRate);
        keyer.feed(commands);
        std::vector<float> buffer(4800);
        // Rendering goes on for at least 4800 samples past busyUntil, so the last element's
        // falling edge and some silence are in the file. Since whole buffers are rendered, the
        // file length is a multiple of 4800.
        while (keyer.position() < keyer.busyUntil() + 4800) {
            keyer.render(buffer.data(), buffer.size());
            wav.write(buffer.data(), buffer.size());
        }
        wav.close();
    }
    auto wav = measure::readWav(path);
    std::remove(path.c_str());
    return wav;
}

// Prints one row per speed. Each row comes from ten PARIS words, measured with a half-amplitude
// threshold on the 600 Hz envelope and compared with the PARIS pattern in units of one dit, which
// is 1.2 / wpm seconds (60 ms at 20 wpm).
void timingFigures()
{
    std::printf("Timing against PARIS, measured on rendered 16-bit WAV at half amplitude\n");
    std::printf("(text: PARIS sent 10 times; errors relative to the PARIS length)\n");
    std::printf("%5s %10s %14s %14s %14s %14s %12s\n", "wpm", "dit ms", "dit mean %", "element max %",
                "gap max %", "word gap max %", "span %");
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += i ? " PARIS" : "PARIS";
    for (int wpm : {10, 20, 25, 30, 35, 40}) {
        // The 600 in the command is the tone passed to measuredEnvelope below, so the envelope
        // follows the keyed tone.
        const auto wav = renderToWav("<M," + text + ",600," + std::to_string(wpm) + ",255,>");
        const auto a = measure::measuredEnvelope(wav.samples, 600, wav.rate);
        const auto found = measure::elements(a, 0.5);
        const double dit = 1.2 / wpm * wav.rate;
        const auto& marks = measure::parisMarks();
        const auto& gaps = measure::parisGaps();
        double ditSum = 0, ditCount = 0, elementMax = 0, gapMax = 0, wordMax = 0;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // Found elements are matched to the PARIS pattern by position alone. The element count
            // printed at the end of the row shows whether all 10 × marks.size() were found.
            const std::size_t inWord = i % marks.size();
            const double want = marks[inWord] * dit;
            const double err = (found[i].length() - want) / want * 100;
            elementMax = std::max(elementMax, std::abs(err));
            if (marks[inWord] == 1) {
                ditSum += found[i].length();
                ++ditCount;
            }
            if (i > 0) {
                // The gap before the first element of a word is the word space of 7 dits. Any
                // other gap is the spacing after the element before it in the word. The gap is
                // measured from the previous element's key-up to this key-down.
                const double gapWant = (inWord == 0 ? 7 : gaps[inWord - 1]) * dit;
                const double gapErr = (found[i].down - found[i - 1].up - gapWant) / gapWant * 100;
                (inWord == 0 ? wordMax : gapMax) = std::max(inWord == 0 ? wordMax : gapMax, std::abs(gapErr));
            }
        }
        // PARIS is 50 dits including its trailing 7-dit word space. Ten words without the last
        // trailing space give 493 dits from the first key-down to the last key-up, which is 29.58
        // s at 20 wpm.
        const double spanWant = (10 * 50 - 7) * dit;
        const double span = found.back().up - found.front().down;
        std::printf("%5d %10.3f %+14.4f %14.4f %14.4f %14.4f %+12.5f   (%zu elements)\n", wpm, 1200.0 / wpm,
                    (ditSum / ditCount - dit) / dit * 100, elementMax, gapMax, wordMax,
                    (span - spanWant) / spanWant * 100, found.size());
    }
    std::printf("\n");
}

// Renders a single T with edges of 2, 5 and 8 ms. Rise times between threshold crossings are set
// against a raised-cosine rise of the same length. The time to reach fraction p is L·acos(1−2p)/π,
// so ideal(0.1) for a 5 ms edge is 5·(2.498−0.644)/π ≈ 2.95 ms.
void edgeFigures()
{
    std::printf("Key-click edge, measured on rendered audio (a T at 20 wpm, 600 Hz)\n");
    std::printf("%8s %14s %14s %14s %14s %22s\n", "edge ms", "10-90 % ms", "ideal ms", "1-99 % ms", "ideal ms",
                "max dev. from cosine");
    for (int edgeMs : {2, 5, 8}) {
        const auto wav = renderToWav("<M,T,600,20,255,>", edgeMs);
        const auto a = measure::measuredEnvelope(wav.samples, 600, wav.rate);
        // Each call re-thresholds the whole envelope and takes the key-down of the first element
        // found.
        auto at = [&](double p) { return measure::elements(a, p).front().down; };
        const double ms = 1000.0 / wav.rate;
        const double half = at(0.5);
        // The edge length in samples, the same unit as the envelope index n.
        const double length = edgeMs * wav.rate / 1000.0;
        // The measured rise against 0.5 (1 - cos(pi t / length)), centred on half amplitude.
        double deviation = 0;
        for (std::size_t n = 0; n < a.size(); ++n) {
            // Shifts t so that the ideal curve's midpoint, where it reaches 0.5 at t = length/2,
            // sits on the measured half-amplitude crossing. Samples outside the edge and NaN
            // envelope values are skipped.
            const double t = double(n) - (half - length / 2);
            if (t < 0 || t > length || std::isnan(a[n]))
                continue;
            deviation = std::max(deviation, std::abs(a[n] - 0.5 * (1 - std::cos(std::numbers::pi * t / length))));
        }
        const auto ideal = [&](double p) { return edgeMs * (std::acos(1 - 2 * (1 - p)) - std::acos(1 - 2 * p)) / std::numbers::pi; };
        std::printf("%8d %14.4f %14.4f %14.4f %14.4f %21.5f\n", edgeMs, (at(0.9) - at(0.1)) * ms, ideal(0.1),
                    (at(0.99) - at(0.01)) * ms, ideal(0.01), deviation);
    }
    std::printf("\n");
}

// With band conditions on, the band renders through its filter and AGC, but
// its noise is kept quiet (as outside a session) so that the first sample of
// the side tone can be seen.
void latencyFigures(const BandConditions& band)
{
    // PacedOutput hands audio on in blocks of this many frames. The printed period in ms is
    // 1000·256/sampleRate.
    constexpr std::size_t period = 256;
    KeyerState state;
    zpt::MersenneRandom random(1);
    SoftKeyer keyer(state, random);
    keyer.setBandConditions(band);

    // The mutex guards placedAt, handedAt and waiting. These are shared by the keyer's sounding
    // callback, the output callback and the loop below.
    std::mutex mutex;
    std::condition_variable heard;
    Clock::time_point placedAt{}, handedAt{};
    bool waiting = false;
    keyer.onSounding([&](const SoundingEvent&) {
        std::lock_guard lock(mutex);
        placedAt = Clock::now();
    });
    SoftKeyerPort port(keyer, [&]() -> std::unique_ptr<AudioOutput> {
        return std::make_unique<PacedOutput>(
            [&](const float* s, std::size_t n) {
                // The first block holding any nonzero sample counts as the tone's arrival. The
                // time taken is when that block reaches the callback, not when the sample inside
                // it would play.
                if (!std::any_of(s, s + n, [](float v) { return v != 0.0f; }))
                    return;
                std::lock_guard lock(mutex);
                // Only the first audible block after a write is timed. Clearing waiting keeps the
                // later blocks of the same element from moving handedAt.
                if (waiting) {
                    handedAt = Clock::now();
                    waiting = false;
                    heard.notify_all();
                }
            },
            period);
    });
    // The port's path is the other end of the pseudo-terminal. It is set raw at 9600 baud so the
    // command bytes pass through unchanged; O_NOCTTY keeps it from becoming the controlling
    // terminal.
    const std::string path = port.open();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios line{};
    ::tcgetattr(fd, &line);
    ::cfmakeraw(&line);
    ::cfsetspeed(&line, B9600);
    ::tcsetattr(fd, TCSANOW, &line);

    std::vector<double> total, transit, toOutput;
    std::mt19937 jitter(7);
    for (int i = 0; i < 300; ++i) {
        // Past the end of the last one and the word space a message keeps after it.
        while (keyer.position() < keyer.busyUntil() + sampleRate / 4)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A random 0–6000 µs delay places each write at a different phase of the output period, so
        // the spread of the figures includes the wait for the next block.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 6000)(jitter)));
        const std::string command = "<M,E,600,40,255,>";
        std::unique_lock lock(mutex);
        // waiting is set before the write, and the lock is released, so that the output callback,
        // which takes the same mutex, can record the arrival while the write is still in progress.
        waiting = true;
        lock.unlock();
        const auto written = Clock::now();
        // A short write ends the loop. The figures then cover only the commands sent so far, and
        // total.size() in the heading shows how many.
        if (::write(fd, command.data(), command.size()) != static_cast<ssize_t>(command.size()))
            break;
        lock.lock();
        // The wait ends when the output callback clears waiting, or after two seconds.
        heard.wait_for(lock, std::chrono::seconds(2), [&] { return !waiting; });
        const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        // total is the sum of the other two figures: write to placement, then placement to the
        // first audible block.
        total.push_back(ms(handedAt - written));
        transit.push_back(ms(placedAt - written));
        toOutput.push_back(ms(handedAt - placedAt));
    }
    ::close(fd);
    port.close();
    // Sorts a copy of the samples. The median is the element at size/2 and p95 the element at
    // size·95/100, which is index 285 for 300 commands.
    auto show = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("  %-44s median %6.3f  p95 %6.3f  max %6.3f ms\n", what, v[v.size() / 2], v[v.size() * 95 / 100],
                    v.back());
    };
    std::printf("Latency over %zu commands, band conditions %s, audio period %zu frames = %.3f ms (paced\n"
                "output, as a sound card asks for its periods)\n",
                total.size(), std::string(presetName(band.preset)).c_str(), period, 1000.0 * period / sampleRate);
    show("last byte written -> transmission placed", transit);
    show("placed -> first sample handed to the output", toOutput);
    show("last byte written -> first sample handed out", total);
    std::printf("\n");
}

// Each iteration builds a fresh keyer, feeds it the whole session and renders it all into a buffer
// of st.range(0) frames, 256 or 4800. The sample total gives the rate and the real-time multiple.
void BM_RenderFloatPcm(benchmark::State& st)
{
    const std::string commands = sessionCommands();
    std::vector<float> buffer(static_cast<std::size_t>(st.range(0)));
    std::int64_t samples = 0;
    for (auto _ : st) {
        KeyerState state;
        zpt::MersenneRandom random(1);
        SoftKeyer keyer(state, random);
        keyer.feed(commands);
        samples += renderAll(keyer, buffer);
    }
    st.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
    st.counters["x_realtime"] = timesRealTime(samples);
}
BENCHMARK(BM_RenderFloatPcm)->Arg(256)->Arg(4800)->Unit(benchmark::kMillisecond);

// Like the float benchmark, but every block is also written to one scratch WAV file. The file is
// reused by each iteration and removed at the end.
void BM_RenderToWavFile(benchmark::State& st)
{
    const std::string commands = sessionCommands();
    const std::string path = scratchWav();
    std::vector<float> buffer(4800);
    std::int64_t samples = 0;
    for (auto _ : st) {
        KeyerState state;
        zpt::MersenneRandom random(1);
        SoftKeyer keyer(state, random);
        WavWriter wav(path, sampleRate);
        keyer.feed(commands);
        // end is taken once, right after feed. The last render can pass it by up to one buffer,
        // and position() below counts those extra samples too.
        const std::int64_t end = keyer.busyUntil();
        while (keyer.position() < end) {
            keyer.render(buffer.data(), buffer.size());
            wav.write(buffer.data(), buffer.size());
        }
        wav.close();
        samples += keyer.position();
    }
    std::remove(path.c_str());
    // samples/sampleRate is seconds of audio; kIsRate divides it by elapsed time, which gives how
    // many times faster than real time the rendering runs.
    st.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(samples) / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderToWavFile)->Unit(benchmark::kMillisecond);

} // namespace

// Prints the measured timing, edge and latency figures first, with latency measured without band
// conditions and with heavy ones. The command line is then passed to the benchmark library, which
// runs the registered benchmarks.
int main(int argc, char** argv)
{
    timingFigures();
    edgeFigures();
    latencyFigures(presetConditions(BandPreset::Off));
    latencyFigures(presetConditions(BandPreset::Heavy));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
