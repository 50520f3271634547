// zpt-softkeyer: the software keyer on its own. It sounds the keyer commands
// arriving on a pseudo-terminal or read from a file, on the sound card or into a
// WAV file, and can report every transmission as a JSON line.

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
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "core/DataFolder.h"
#include "core/Random.h"
#include "core/Version.h"
#include "softkeyer/BandConditionsFile.h"
#include "softkeyer/AudioOutput.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/PacedOutput.h"
#include "softkeyer/PortAudioOutput.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SoftKeyerPort.h"
#include "softkeyer/WavWriter.h"

namespace {

using namespace zpt::softkeyer;

struct Options {
    bool pty = false;
    std::optional<std::string> in;
    std::optional<std::string> wav;
    bool events = false;
    std::optional<int> edgeMs;
    std::optional<BandPreset> preset;
    std::optional<int> noiseDb, bandwidthHz, fadingDepth, flutterShare, staticPerMinute, interferencePerHour;
    std::optional<std::uint32_t> seed;
    std::optional<double> dopplerHz;
    bool qsk = false;
};

// The options, or the exit status when the run ends here (help, version, a bad option).
struct Parsed {
    std::optional<Options> options;
    int exitStatus = 0;
};

Parsed parse(int argc, char** argv)
{
    CLI::App app{"The software keyer on its own: it sounds keyer commands arriving on a pseudo-terminal\n"
                 "or read from a file, on the sound card or into a WAV file.",
                 "zpt-softkeyer"};
    app.set_version_flag("--version", std::string("zpt-softkeyer ") + zpt::programVersion);
    app.get_formatter()->column_width(24);
    // A bad option is named in one line; the usage is only shown when asked for.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("ERROR: ") + e.what() + "\nRun with --help for more information.\n";
    });

    Options o;
    std::string in, wav, band;
    int edge = 0, noise = 0, bandwidth = 0, fading = 0, flutter = 0, crashes = 0, interference = 0;
    long long seed = 0;
    double doppler = 0.0;

    auto* source = app.add_option_group("Source", "Where the keyer commands come from (one of them)");
    source->add_flag("--pty", o.pty,
                     "make a pseudo-terminal, print its path and sound what arrives there until interrupted");
    source->add_option("--in", in, "sound the commands in FILE; - reads standard input")->type_name("FILE");
    source->require_option(1);
    app.add_option("--wav", wav,
                   "write the sound to a WAV file (48 kHz, 16 bit, mono) instead of the sound card; "
                   "with --in the file is rendered at once; /dev/stdout writes it into a pipe")
        ->type_name("FILE");
    app.add_flag("--events", o.events,
                 "print one JSON line per transmission: text, pitch, wpm, level and its start and end "
                 "in ms from the keyer's start (on standard error when --wav writes to standard output)");
    app.add_option("--edge", edge, "length of the rise and fall of each element in ms (kept)")
        ->type_name("MS")
        ->check(CLI::Range(2, 8));
    const char* bandGroup = "Band conditions for this run (they start from the stored BandConditions.rst; "
                            "the band's noise sounds for the whole run)";
    app.add_option("--band", band, "preset: Off, Light, Medium or Heavy")
        ->type_name("PRESET")
        ->group(bandGroup)
        ->check(CLI::IsMember({"Off", "Light", "Medium", "Heavy"}, CLI::ignore_case));
    app.add_option("--noise", noise, "noise in a 500 Hz band, -90 (none) to -10 dB below the top level")
        ->type_name("DB")
        ->group(bandGroup)
        ->check(CLI::Range(-90, -10));
    app.add_option("--bandwidth", bandwidth, "receiver filter: 250, 500, 1000 or 2400")
        ->type_name("HZ")
        ->group(bandGroup)
        ->check(CLI::IsMember(BandConditions::bandwidths));
    app.add_option("--fading", fading, "slow fading depth in percent, 0 (off) to 100")
        ->type_name("DEPTH")
        ->group(bandGroup)
        ->check(CLI::Range(0, 100));
    app.add_option("--flutter", flutter, "share of the callers with fast flutter, 0 to 100")
        ->type_name("PERCENT")
        ->group(bandGroup)
        ->check(CLI::Range(0, 100));
    app.add_option("--static", crashes, "static crash bursts a minute, 0 to 30")
        ->type_name("N")
        ->group(bandGroup)
        ->check(CLI::Range(0, 30));
    app.add_option("--interference", interference, "interfering stations an hour, 0 to 600")
        ->type_name("N")
        ->group(bandGroup)
        ->check(CLI::Range(0, 600));
    app.add_option("--doppler", doppler,
                   "how fast the paths fade, 0.05 to 2 Hz (0.1 quiet, 0.5 moderate, 1 disturbed)")
        ->type_name("HZ")
        ->group(bandGroup)
        ->check(CLI::Range(BandConditions::slowestSpreadHz, BandConditions::fastestSpreadHz));
    app.add_flag("--qsk", o.qsk, "hear the band between the elements of your own messages")->group(bandGroup);
    app.add_option("--seed", seed, "repeat the same noise, fading and caller pauses")
        ->type_name("N")
        ->group(bandGroup)
        ->check(CLI::Range(0LL, 4294967295LL));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return Parsed{std::nullopt, status == 0 ? 0 : 2};
    }

    const auto given = [&app](const char* name) { return app.count(name) > 0; };
    if (source->count("--in") > 0)
        o.in = in;
    if (given("--wav"))
        o.wav = wav;
    if (given("--edge"))
        o.edgeMs = edge;
    if (given("--band"))
        o.preset = presetFromName(band);
    if (given("--noise"))
        o.noiseDb = noise;
    if (given("--bandwidth"))
        o.bandwidthHz = bandwidth;
    if (given("--fading"))
        o.fadingDepth = fading;
    if (given("--flutter"))
        o.flutterShare = flutter;
    if (given("--static"))
        o.staticPerMinute = crashes;
    if (given("--interference"))
        o.interferencePerHour = interference;
    if (given("--doppler"))
        o.dopplerHz = doppler;
    if (given("--seed"))
        o.seed = static_cast<std::uint32_t>(seed);
    return Parsed{o, 0};
}

// Where the lines for the reader go (the event lines, the pseudo-terminal's
// path): standard output, unless the sound itself is written there
// (--wav /dev/stdout into a pipe), which they would break.
FILE* linesOutput(const Options& o)
{
    struct stat wav {}, out {};
    if (o.wav && ::stat(o.wav->c_str(), &wav) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && wav.st_dev == out.st_dev &&
        wav.st_ino == out.st_ino)
        return stderr;
    return stdout;
}

void printEvent(FILE* lines, const SoundingEvent& e)
{
    // A pileup caller's line names its slot, so overlapping calls can be told apart.
    std::fprintf(lines, "{\"text\":\"%s\",\"pitch\":%d,\"wpm\":%d,\"level\":%d,\"start_ms\":%.3f,\"end_ms\":%.3f",
                 e.text.c_str(), e.pitch, e.wpm, e.level, e.startMs(), e.endMs());
    if (e.slot > 0)
        std::fprintf(lines, ",\"caller\":%d", e.slot);
    std::fprintf(lines, "}\n");
    std::fflush(lines);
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
                        o.interferencePerHour || o.dopplerHz;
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
    if (o.dopplerHz)
        c.dopplerSpreadHz = *o.dopplerHz;
    if (o.qsk)
        c.qsk = true;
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

// The sound card chosen with the band conditions, or the default one.
SoundOutputs soundCard(const std::string& device)
{
    return SoundOutputs(tell, [device]() -> std::unique_ptr<AudioOutput> { return PortAudioOutput::open(device); });
}

int soundFile(SoftKeyer& keyer, const Options& o, const std::string& device)
{
    auto output = soundCard(device)();
    output->start(keyer);
    const bool read = readInput(*o.in, [&](std::string_view bytes) { keyer.feed(bytes); });
    while (!keyer.idle())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    output->stop();
    return read ? 0 : 1;
}

int servePty(SoftKeyer& keyer, const Options& o, const std::string& device)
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
    SoundOutputs card = soundCard(device);
    SoftKeyerPort port(keyer, [&]() -> std::unique_ptr<AudioOutput> {
        if (wav)
            return std::make_unique<PacedOutput>(
                [&wav](const float* samples, std::size_t count) { wav->write(samples, count); });
        return card();
    });
    FILE* lines = linesOutput(o);
    std::fprintf(lines, "%s\n", port.open().c_str());
    std::fflush(lines);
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
    const Parsed parsed = parse(argc, argv);
    if (!parsed.options)
        return parsed.exitStatus;
    const auto& options = parsed.options;
    try {
        // The same folder as the trainer's: its own when the user can write it, else
        // the user's data folder.
        const zpt::DataFolder dataFolder = zpt::dataFolderOfThisProgram();
        zpt::prepareDataFolder(dataFolder);
        const std::string& folder = dataFolder.path;
        KeyerState state(folder + "/" + KeyerState::fileName);
        if (options->edgeMs && !state.setEdgeMs(*options->edgeMs))
            tell("The edge length could not be stored; it holds for this run.");
        const std::uint32_t seed = options->seed ? *options->seed : std::random_device{}();
        auto random = options->seed ? zpt::MersenneRandom(seed) : zpt::MersenneRandom();
        SoftKeyer keyer(state, random, seed);
        const BandConditions band = bandConditions(*options, folder);
        keyer.setBandConditions(band);
        keyer.setSessionRunning(true);
        keyer.onNotice(tell);
        if (options->events)
            keyer.onSounding([lines = linesOutput(*options)](const SoundingEvent& e) { printEvent(lines, e); });
        if (options->pty)
            return servePty(keyer, *options, band.soundDevice);
        if (options->wav)
            return renderFileToWav(keyer, *options);
        return soundFile(keyer, *options, band.soundDevice);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
