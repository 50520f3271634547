// zpt-softkeyer: the software keyer on its own. It sounds the keyer commands
// arriving on a pseudo-terminal or read from a file, on the sound card or into a
// WAV file, and can report every transmission as a JSON line.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "core/Random.h"
#include "softkeyer/BandConditionsFile.h"
#include "softkeyer/AudioOutput.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/PacedOutput.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SoftKeyerPort.h"
#include "softkeyer/WavWriter.h"

namespace {

using namespace zpt::softkeyer;

constexpr const char* usage =
    "Usage: zpt-softkeyer (--pty | --in FILE|-) [--wav FILE] [--events] [--edge MS]\n"
    "                     [--band PRESET] [--noise DB] [--bandwidth HZ] [--fading DEPTH]\n"
    "                     [--flutter PERCENT] [--static N] [--interference N] [--seed N]\n"
    "  --pty        make a pseudo-terminal, print its path and sound what arrives there\n"
    "               until interrupted\n"
    "  --in FILE    sound the commands in FILE; - reads standard input\n"
    "  --wav FILE   write the sound to a WAV file (48 kHz, 16 bit, mono) instead of the\n"
    "               sound card; with --in the file is rendered at once\n"
    "  --events     print one JSON line per transmission: text, pitch, wpm, level and\n"
    "               its start and end in ms from the keyer's start\n"
    "  --edge MS    length of the rise and fall of each element, 2 to 8 ms (kept)\n"
    "Band conditions, for this run (they start from BandConditions.rst beside the\n"
    "program; the band's noise sounds for the whole run):\n"
    "  --band PRESET       Off, Light, Medium or Heavy\n"
    "  --noise DB          noise in a 500 Hz band, -90 (none) to -10 dB below the top level\n"
    "  --bandwidth HZ      receiver filter: 250, 500, 1000 or 2400\n"
    "  --fading DEPTH      slow fading depth in percent, 0 (off) to 100\n"
    "  --flutter PERCENT   share of the callers with fast flutter, 0 to 100\n"
    "  --static N          static crash bursts a minute, 0 to 30\n"
    "  --interference N    interfering stations an hour, 0 to 600\n"
    "  --seed N            repeat the same noise, fading and caller pauses\n";

struct Options {
    bool pty = false;
    std::optional<std::string> in;
    std::optional<std::string> wav;
    bool events = false;
    std::optional<int> edgeMs;
    std::optional<BandPreset> preset;
    std::optional<int> noiseDb, bandwidthHz, fadingDepth, flutterShare, staticPerMinute, interferencePerHour;
    std::optional<std::uint32_t> seed;
};

// A whole decimal number within the range, an optional minus sign first.
std::optional<long long> wholeNumber(const std::string& text, long long lo, long long hi)
{
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= digits || text.size() > 11 + digits ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    const long long value = std::stoll(text);
    if (value < lo || value > hi)
        return std::nullopt;
    return value;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--pty") {
            o.pty = true;
        } else if (arg == "--events") {
            o.events = true;
        } else if (arg == "--band") {
            const auto v = value();
            const auto preset = v ? presetFromName(*v) : std::nullopt;
            if (!preset || *preset == BandPreset::Custom)
                return std::nullopt;
            o.preset = preset;
        } else if (arg == "--noise" || arg == "--bandwidth" || arg == "--fading" || arg == "--flutter" ||
                   arg == "--static" || arg == "--interference" || arg == "--seed") {
            struct Range {
                const char* name;
                long long lo, hi;
            };
            static constexpr Range ranges[] = {{"--noise", -90, -10},  {"--bandwidth", 250, 2400},
                                               {"--fading", 0, 100},   {"--flutter", 0, 100},
                                               {"--static", 0, 30},    {"--interference", 0, 600},
                                               {"--seed", 0, 4294967295LL}};
            const auto v = value();
            const Range* range = std::find_if(std::begin(ranges), std::end(ranges),
                                              [&arg](const Range& r) { return arg == r.name; });
            const auto number = v ? wholeNumber(*v, range->lo, range->hi) : std::nullopt;
            if (!number)
                return std::nullopt;
            const int n = static_cast<int>(*number);
            if (arg == "--noise")
                o.noiseDb = n;
            else if (arg == "--bandwidth") {
                if (std::find(BandConditions::bandwidths.begin(), BandConditions::bandwidths.end(), n) ==
                    BandConditions::bandwidths.end())
                    return std::nullopt;
                o.bandwidthHz = n;
            } else if (arg == "--fading")
                o.fadingDepth = n;
            else if (arg == "--flutter")
                o.flutterShare = n;
            else if (arg == "--static")
                o.staticPerMinute = n;
            else if (arg == "--interference")
                o.interferencePerHour = n;
            else
                o.seed = static_cast<std::uint32_t>(*number);
        } else if (arg == "--in" || arg == "--wav" || arg == "--edge") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            if (arg == "--in")
                o.in = *v;
            else if (arg == "--wav")
                o.wav = *v;
            else {
                if (v->empty() || v->size() > 2 || v->find_first_not_of("0123456789") != std::string::npos)
                    return std::nullopt;
                const int ms = std::stoi(*v);
                if (ms < 2 || ms > 8)
                    return std::nullopt;
                o.edgeMs = ms;
            }
        } else {
            return std::nullopt;
        }
    }
    if (o.pty == o.in.has_value())
        return std::nullopt;
    return o;
}

std::string programFolder()
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void printEvent(const SoundingEvent& e)
{
    // A pileup caller's line names its slot, so overlapping calls can be told apart.
    std::printf("{\"text\":\"%s\",\"pitch\":%d,\"wpm\":%d,\"level\":%d,\"start_ms\":%.3f,\"end_ms\":%.3f",
                e.text.c_str(), e.pitch, e.wpm, e.level, e.startMs(), e.endMs());
    if (e.slot > 0)
        std::printf(",\"caller\":%d", e.slot);
    std::printf("}\n");
    std::fflush(stdout);
}

void tell(const std::string& text) { std::cerr << text << '\n'; }

// The stored conditions with the options laid over them; any single setting
// given makes the mix Custom (on) unless it is Off by preset alone.
BandConditions bandConditions(const Options& o, const std::string& folder)
{
    BandConditions c = readBandConditions(folder + "/" + bandConditionsFileName);
    if (o.preset)
        c = presetConditions(*o.preset);
    const bool single = o.noiseDb || o.bandwidthHz || o.fadingDepth || o.flutterShare || o.staticPerMinute ||
                        o.interferencePerHour;
    if (single)
        c.preset = BandPreset::Custom;
    if (o.noiseDb)
        c.noiseDb = *o.noiseDb;
    if (o.bandwidthHz)
        c.bandwidthHz = *o.bandwidthHz;
    if (o.fadingDepth) {
        c.fading = *o.fadingDepth > 0;
        c.fadingDepth = *o.fadingDepth;
    }
    if (o.flutterShare)
        c.flutterShare = *o.flutterShare;
    if (o.staticPerMinute)
        c.staticPerMinute = *o.staticPerMinute;
    if (o.interferencePerHour)
        c.interferencePerHour = *o.interferencePerHour;
    return c;
}

// Reads a whole file, or standard input, feeding each chunk as it comes.
template <typename Feed>
bool readInput(const std::string& in, Feed feed)
{
    std::FILE* file = in == "-" ? stdin : std::fopen(in.c_str(), "rb");
    if (!file) {
        std::cerr << "Cannot read " << in << ": " << std::strerror(errno) << '\n';
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(::fileno(file), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    if (file != stdin)
        std::fclose(file);
    return true;
}

int renderFileToWav(SoftKeyer& keyer, const Options& o)
{
    WavWriter wav(*o.wav, sampleRate);
    if (!readInput(*o.in, [&](std::string_view bytes) { keyer.feed(bytes); }))
        return 1;
    std::vector<float> buffer(4800);
    // A short silence after the last fall, as a player expects.
    const std::int64_t end = keyer.busyUntil() + sampleRate / 10;
    while (keyer.position() < end) {
        keyer.render(buffer.data(), buffer.size());
        wav.write(buffer.data(), buffer.size());
    }
    wav.close();
    return 0;
}

int soundFile(SoftKeyer& keyer, const Options& o)
{
    auto output = SoundOutputs(tell)();
    output->start(keyer);
    const bool read = readInput(*o.in, [&](std::string_view bytes) { keyer.feed(bytes); });
    while (!keyer.idle())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    output->stop();
    return read ? 0 : 1;
}

int servePty(SoftKeyer& keyer, const Options& o)
{
    // Interrupts are taken by this thread alone, after the others have started.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<WavWriter> wav;
    if (o.wav)
        wav = std::make_unique<WavWriter>(*o.wav, sampleRate);
    SoundOutputs soundCard(tell);
    SoftKeyerPort port(keyer, [&]() -> std::unique_ptr<AudioOutput> {
        if (wav)
            return std::make_unique<PacedOutput>(
                [&wav](const float* samples, std::size_t count) { wav->write(samples, count); });
        return soundCard();
    });
    std::printf("%s\n", port.open().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    port.close();
    if (wav)
        wav->close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr << usage;
        return 2;
    }
    try {
        const std::string folder = programFolder();
        KeyerState state(folder + "/" + KeyerState::fileName);
        if (options->edgeMs && !state.setEdgeMs(*options->edgeMs))
            tell("The edge length could not be stored; it holds for this run.");
        const std::uint32_t seed = options->seed ? *options->seed : std::random_device{}();
        auto random = options->seed ? zpt::MersenneRandom(seed) : zpt::MersenneRandom();
        SoftKeyer keyer(state, random, seed);
        keyer.setBandConditions(bandConditions(*options, folder));
        keyer.setSessionRunning(true);
        keyer.onNotice(tell);
        if (options->events)
            keyer.onSounding(printEvent);
        if (options->pty)
            return servePty(keyer, *options);
        if (options->wav)
            return renderFileToWav(keyer, *options);
        return soundFile(keyer, *options);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
