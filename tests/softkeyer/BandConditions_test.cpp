// The band the callers are heard through: rendered, seeded, and measured.

#include <cmath>
#include <dlfcn.h>
#include <numbers>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "softkeyer/BandConditionsFile.h"
#include "softkeyer/BandListener.h"
#include "softkeyer/Fading.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/WavWriter.h"

namespace zpt::softkeyer {
namespace {

constexpr int rate = sampleRate;

struct Render {
    std::vector<float> samples;
    BandCounts counts;
};

// Feeds the commands at once and renders at least the given seconds in sound
// card periods, until the keyer has finished; no band given is the clean keyer.
Render render(const std::string& commands, std::optional<BandConditions> band, bool running, double seconds = 0,
              std::uint64_t seed = 7)
{
    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer(state, random, seed);
    if (band)
        keyer.setBandConditions(*band);
    keyer.setSessionRunning(running);
    keyer.feed(commands);
    Render r;
    const std::int64_t end = std::max<std::int64_t>(keyer.busyUntil() + 2000, std::int64_t(seconds * rate));
    std::vector<float> period(256);
    while (keyer.position() < end) {
        keyer.render(period.data(), period.size());
        r.samples.insert(r.samples.end(), period.begin(), period.end());
    }
    r.counts = keyer.bandCounts();
    return r;
}

BandConditions quietBand(int bandwidth = 500)
{
    BandConditions c = presetConditions(BandPreset::Heavy);
    c.preset = BandPreset::Custom;
    c.noiseDb = BandConditions::quietestNoiseDb;
    c.bandwidthHz = bandwidth;
    c.fading = false;
    c.fadingDepth = 0;
    c.flutterShare = 0;
    c.staticPerMinute = 0;
    c.interferencePerHour = 0;
    return c;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string session = "<M,CQ TEST,600,25,200,><V,230,><U,10,><D,DL1ABC,BOB,123,640,28,150,><C,>"
                            "<X,DL1ABD,><N,><R,><A,><M,TU,600,25,200,><D,K1XYZ,AL,9,560,32,40,><C,>";

TEST(BandConditions, offSoundsSampleForSampleAsTheCleanKeyer)
{
    test::TempFolder folder;
    auto toWav = [&folder](const std::string& name, const std::vector<float>& samples) {
        WavWriter wav(folder.file(name), rate);
        wav.write(samples.data(), samples.size());
        wav.close();
        return fileBytes(folder.file(name));
    };
    const Render clean = render(session, std::nullopt, false);
    for (bool running : {false, true}) {
        const Render off = render(session, presetConditions(BandPreset::Off), running, 0, 12345);
        ASSERT_EQ(off.samples.size(), clean.samples.size());
        EXPECT_EQ(std::memcmp(off.samples.data(), clean.samples.data(), clean.samples.size() * sizeof(float)), 0);
        EXPECT_EQ(toWav("off.wav", off.samples), toWav("clean.wav", clean.samples));
    }

    // Back to Off after a heavy band: clean again from that sample on.
    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer(state, random, 3);
    keyer.setBandConditions(presetConditions(BandPreset::Heavy));
    keyer.setSessionRunning(true);
    std::vector<float> period(256);
    keyer.render(period.data(), period.size());
    keyer.setBandConditions(presetConditions(BandPreset::Off));
    keyer.render(period.data(), period.size());
    EXPECT_TRUE(std::all_of(period.begin(), period.end(), [](float v) { return v == 0.0f; }));
}

TEST(BandConditions, theFilterLibraryIsLoadedOnlyWhenTheBandIsTurnedOn)
{
    auto loaded = [] {
        void* library = ::dlopen("libliquid.so.1", RTLD_NOW | RTLD_NOLOAD);
        if (library)
            ::dlclose(library);
        return library != nullptr;
    };
    // ctest runs each test in a process of its own; a whole run of this
    // program has loaded it already.
    if (loaded())
        GTEST_SKIP() << "an earlier test in this process designed a filter";
    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer(state, random, 3);
    keyer.feed("<M,CQ,700,25,200,>");
    std::vector<float> period(4800);
    keyer.render(period.data(), period.size());
    EXPECT_FALSE(loaded()) << "the band is off: no filter is designed";
    keyer.setBandConditions(presetConditions(BandPreset::Light));
    EXPECT_TRUE(loaded());
}

TEST(BandConditions, sameSeedSameBandOtherSeedOtherBand)
{
    const auto heavy = presetConditions(BandPreset::Heavy);
    const Render a = render(session, heavy, true, 0, 5);
    const Render b = render(session, heavy, true, 0, 5);
    const Render c = render(session, heavy, true, 0, 6);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, c.samples);
}

TEST(BandConditions, sideToneIsNeverFilteredFadedOrNoised)
{
    // Outside a session the band is quiet, so the side tone is all there is,
    // keyed the moment later that the receiver takes to go quiet.
    const std::string commands = "<M,PARIS PARIS,700,30,180,>";
    const Render clean = render(commands, std::nullopt, false);
    const auto lead = static_cast<std::size_t>(BandStage::muteLead(rate));
    for (auto preset : {BandPreset::Light, BandPreset::Medium, BandPreset::Heavy}) {
        const Render band = render(commands, presetConditions(preset), false);
        ASSERT_GE(band.samples.size(), clean.samples.size()) << presetName(preset);
        EXPECT_TRUE(std::all_of(band.samples.begin(), band.samples.begin() + long(lead), [](float v) { return v == 0.0f; }));
        EXPECT_TRUE(std::equal(clean.samples.begin(), clean.samples.end() - long(lead), band.samples.begin() + long(lead)))
            << presetName(preset);
    }
}

TEST(BandConditions, noiseIsHeardOnlyWhileASessionRunsAndFadesInAndOut)
{
    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer(state, random, 9);
    auto noisy = presetConditions(BandPreset::Heavy);
    noisy.staticPerMinute = 0;
    noisy.interferencePerHour = 0;
    keyer.setBandConditions(noisy);
    auto listen = [&keyer](double seconds) {
        std::vector<float> x(static_cast<std::size_t>(seconds * rate));
        for (std::size_t at = 0; at < x.size(); at += 256)
            keyer.render(x.data() + at, std::min<std::size_t>(256, x.size() - at));
        return x;
    };
    EXPECT_EQ(listen::rms(listen(1.0), 0, rate), 0.0) << "before the session";

    keyer.setSessionRunning(true);
    const auto starting = listen(1.0);
    const double early = listen::rms(starting, 0, rate / 20);
    const double full = listen::rms(starting, rate / 2 + 2000, rate);
    EXPECT_GT(full, 0.0);
    EXPECT_LT(early, full / 4) << "the noise comes up gradually";
    EXPECT_GT(listen::rms(starting, rate / 4 - 1000, rate / 4 + 1000), full / 4) << "and is well up half-way";

    keyer.setSessionRunning(false);   // paused or stopped
    const auto stopping = listen(1.0);
    EXPECT_GT(listen::rms(stopping, 0, rate / 20), full / 2);
    EXPECT_EQ(listen::rms(stopping, rate * 6 / 10, rate), 0.0) << "silent once faded out";
}

TEST(BandConditions, noiseSitsAtItsLevelBelowTheTopAndInsideThePassband)
{
    struct Case {
        int bandwidth;
        int top;   // the V command's level
    };
    for (const Case c : {Case{500, 255}, Case{500, 128}, Case{250, 255}, Case{1000, 255}, Case{2400, 255}}) {
        auto band = quietBand(c.bandwidth);
        band.noiseDb = -30;
        const Render r = render("<V," + std::to_string(c.top) + ",>", band, true, 4.0);
        const std::vector<float> settled(r.samples.begin() + rate, r.samples.end());
        // Noise of the set level in 500 Hz, so the level scales with the bandwidth.
        const double expected = std::pow(10.0, -30 / 20.0) * c.top / 255.0 * SoftKeyer::fullScale *
                                std::sqrt(c.bandwidth / 500.0);
        EXPECT_NEAR(20 * std::log10(listen::rms(settled, 0, settled.size()) / expected), 0.0, 1.0)
            << c.bandwidth << " Hz, top " << c.top;

        // A band too wide to be centred on the side tone starts at 200 Hz.
        const double centre = std::max(600.0, c.bandwidth / 2.0 + 200.0);
        const double inside = listen::powerAt(settled, 600, rate);
        for (double outside : {centre + 2 * c.bandwidth, centre - 2 * c.bandwidth}) {
            if (outside <= 20)
                continue;
            EXPECT_GT(10 * std::log10(inside / listen::powerAt(settled, outside, rate)), 40.0)
                << c.bandwidth << " Hz filter at " << outside << " Hz";
        }
    }
}

TEST(BandConditions, receiverFilterHasTheWidthOfItsLabelAndSteepSkirts)
{
    // A contest receiver's CW filter: -6 dB points where the label says, a
    // station one bandwidth off 60 dB down, nothing from the mains hum region.
    for (int pitch : {400, 600, 1000}) {
        for (int bandwidth : BandConditions::bandwidths) {
            BandStage stage(1);
            stage.setConditions(quietBand(bandwidth));
            stage.setCentre(pitch);
            const double centre = stage.centreHz();
            const std::string where = std::to_string(bandwidth) + " Hz for " + std::to_string(pitch);
            EXPECT_EQ(centre, bandwidth / 2 + 200 > pitch ? bandwidth / 2 + 200 : pitch) << where;
            EXPECT_NEAR(stage.filterGainDb(centre), 0.0, 1e-6) << where;
            EXPECT_NEAR(stage.filterGainDb(pitch), 0.0, 0.6) << where << ": the side tone's pitch is heard";
            const FilterDesign& f = stage.filter();
            const double width6 = f.widthAt(-6.0);
            EXPECT_NEAR(width6, bandwidth, 0.1 * bandwidth) << where;
            EXPECT_LE(f.widthAt(-60.0) / width6, 2.0) << where << ": shape factor";
            for (double edge : {centre - bandwidth / 2.0, centre + bandwidth / 2.0})
                EXPECT_NEAR(f.gainDb(edge), -6.0, 1.0) << where << ", band edge at " << edge;
            for (double away : {centre - bandwidth, centre + bandwidth}) {
                if (away > 0) {
                    EXPECT_LT(f.gainDb(away), -60.0) << where << ", one bandwidth off at " << away;
                }
            }
            for (double low : {20.0, 50.0, 100.0})
                EXPECT_LT(f.gainDb(low), -60.0) << where << " at " << low << " Hz";
        }
    }
}

TEST(BandConditions, aCallerKeepsItsLevelAndTheCrashesAreHeldDown)
{
    // At the centre, without fading or noise, the receiver and its AGC leave a
    // caller as loud as the levels make it.
    const std::string caller = "<V,230,><U,10,><D,W1AW,AL,5,600,25,150,><C,>";
    const Render heard = render(caller, quietBand(), true);
    KeyerState levels;
    levels.setTop(230);
    levels.setBottom(10);
    const double expected = levels.amplitudeFor(150) * SoftKeyer::fullScale;
    const auto a = listen::detector(heard.samples, 600, rate, 480);
    EXPECT_NEAR(20 * std::log10(*std::max_element(a.begin(), a.end()) / expected), 0.0, 0.3);

    auto crashes = quietBand(2400);
    crashes.noiseDb = -20;
    crashes.staticPerMinute = 30;
    const Render stormy = render(caller, crashes, true, 30.0);
    ASSERT_GT(stormy.counts.staticBursts, 5);
    float loudest = 0;
    for (float v : stormy.samples)
        loudest = std::max(loudest, std::abs(v));
    EXPECT_LE(loudest, 0.97f);
    EXPECT_GT(loudest, 0.3f) << "the crashes are heard";
}

TEST(BandConditions, staticReachesTheEarOnlyThroughTheFilter)
{
    // Crashes are broadband; what is heard of them lies in the passband.
    for (int bandwidth : {250, 500, 1000, 2400}) {
        auto band = quietBand(bandwidth);
        band.noiseDb = -30;
        band.staticPerMinute = 30;
        const Render r = render("", band, true, 30.0);
        const double centre = std::max(600.0, bandwidth / 2.0 + 200.0);
        const double inside = listen::powerAt(r.samples, centre, rate);
        // From one bandwidth off the centre up to where a crash still has much to give.
        double outside = 0;
        for (double hz = centre + bandwidth; hz <= 6000; hz += 250)
            outside = std::max(outside, listen::powerAt(r.samples, hz, rate));
        EXPECT_GT(10 * std::log10(inside / outside), 60.0) << bandwidth << " Hz";
    }
}

// The Rician envelope's rate of crossing a level upwards (Rayleigh for K = 0),
// for a Gaussian Doppler spectrum of standard deviation sigma Hz; rho is the
// level over the RMS of the envelope.
double levelCrossingRate(double sigmaHz, double k, double rho)
{
    return 2.0 * std::sqrt(std::numbers::pi) * sigmaHz * std::sqrt(k + 1.0) * rho *
           std::exp(-k - (k + 1.0) * rho * rho) * std::cyl_bessel_i(0.0, 2.0 * rho * std::sqrt(k * (k + 1.0)));
}

TEST(BandConditions, eachPresetFadesAtTheRateOfItsPropagationClass)
{
    // Level crossings of the path's envelope, counted over thousands of fades,
    // against the formula for the preset's Doppler spread and steady share.
    for (BandPreset preset : {BandPreset::Light, BandPreset::Medium, BandPreset::Heavy}) {
        const BandConditions c = presetConditions(preset);
        const double scattered = c.fadingDepth / 100.0;
        const double k = (1.0 - scattered) / scattered;
        Fading path(c.dopplerSpreadHz, scattered, 99);
        const double stepSeconds = static_cast<double>(path.stepSamples()) / rate;
        const std::int64_t steps = 60000;
        for (double rho : {0.3, 1.0}) {
            int crossings = 0;
            double power = 0;
            bool below = true;
            for (std::int64_t n = 0; n < steps; ++n) {
                const double p = path.powerAtStep(n);
                power += p;
                const bool nowBelow = p < rho * rho;
                crossings += below && !nowBelow ? 1 : 0;
                below = nowBelow;
            }
            const double expected = levelCrossingRate(c.dopplerSpreadHz / 2.0, k, rho) * steps * stepSeconds;
            EXPECT_NEAR(power / steps, 1.0, 0.1) << presetName(preset);
            EXPECT_NEAR(crossings / expected, 1.0, 0.15)
                << presetName(preset) << " at " << rho << ": " << crossings << " crossings, " << expected << " expected";
        }
    }
}

TEST(BandConditions, aStationsPathKeepsMovingWhileItIsSilent)
{
    // The gain is a function of time alone: asked after a pause it is where the
    // path has gone meanwhile, not where it stopped.
    Fading heardThroughout(1.0, 1.0, 5);
    Fading heardAgain(1.0, 1.0, 5);
    for (std::int64_t t = 0; t < 48000; t += 7)
        heardThroughout.gainAt(t);
    heardAgain.gainAt(0);
    const std::int64_t later = 48000 * 30;
    for (std::int64_t t = later; t < later + 4800; t += 13)
        EXPECT_EQ(heardAgain.gainAt(t), heardThroughout.gainAt(t));
    EXPECT_GT(std::abs(heardAgain.gainAt(later) - heardAgain.gainAt(0)), 0.01f);
}

TEST(BandConditions, staticBurstsComeAtTheirRateAndAreHeard)
{
    auto band = quietBand(2400);
    band.noiseDb = -40;   // the crashes stand over the noise
    band.staticPerMinute = 30;
    const Render r = render("", band, true, 300.0);
    // 150 expected in five minutes; four standard deviations either way.
    EXPECT_NEAR(r.counts.staticBursts, 150, 50);
    // The bursts in the sound: loud stretches of at least 150 ms. Bursts that
    // overlap are heard as one.
    const auto a = listen::detector(r.samples, 600, rate, 960);
    const auto heard = listen::stretches(a, 0.02, 0.2 * rate, 0.15 * rate);
    EXPECT_LE(heard.size(), static_cast<std::size_t>(r.counts.staticBursts));
    EXPECT_GE(heard.size(), static_cast<std::size_t>(r.counts.staticBursts * 0.6));
}

TEST(BandConditions, interferingStationsComeAtTheirRateAroundTheOperatorsFrequency)
{
    auto band = quietBand(2400);
    band.interferencePerHour = 120;
    const Render r = render("", band, true, 300.0);
    // 10 expected in five minutes; each sends for 10 to 60 s, two at most at once.
    EXPECT_NEAR(r.counts.interferers, 10, 7);
    // They are heard for most of the time: real messages, over and over.
    std::vector<double> level(r.samples.size());
    double sum = 0;
    for (std::size_t n = 0; n < r.samples.size(); ++n) {
        sum += std::abs(r.samples[n]) - (n >= 96 ? std::abs(r.samples[n - 96]) : 0.0f);
        level[n] = sum / 96;
    }
    const auto heard = listen::stretches(level, 0.002, 0.5 * rate, 0.02 * rate);
    EXPECT_GE(heard.size(), static_cast<std::size_t>(r.counts.interferers));

    // The stations lie around the operator's frequency, normally spread by a
    // few hundred hertz, and send a CQ or the overs of their own QSOs.
    double sumOff = 0, sumSquares = 0;
    int stations = 0, nearZeroBeat = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        BandStage stage(seed);
        const auto tuning = stage.tune(band, 700);
        ASSERT_FALSE(tuning->interfering.empty());
        for (const InterferingStation& s : tuning->interfering) {
            const double off = s.pitch - tuning->centre;
            sumOff += off;
            sumSquares += off * off;
            nearZeroBeat += std::abs(off) < 50 ? 1 : 0;
            ++stations;
            const std::string first = s.messages.front()->plan().sounded;
            EXPECT_TRUE(first.starts_with("CQ TEST ") || first.find(" 5NN ") != std::string::npos) << first;
        }
    }
    const double mean = sumOff / stations;
    const double deviation = std::sqrt(sumSquares / stations - mean * mean);
    EXPECT_NEAR(mean, 0.0, 40.0);
    EXPECT_GE(deviation, 150.0);
    EXPECT_LE(deviation, 300.0);
    EXPECT_GT(nearZeroBeat, 0) << "zero beat happens";
}

// A session with the user's own messages at the top level, the keyer's
// transmissions reported as they are placed.
struct KeyedSession {
    std::vector<float> samples;
    std::vector<SoundingEvent> own;
};

KeyedSession keyedSession(std::optional<BandConditions> band, std::size_t period = 256)
{
    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer(state, random, 21);
    if (band)
        keyer.setBandConditions(*band);
    keyer.setSessionRunning(true);
    KeyedSession s;
    keyer.onSounding([&s](const SoundingEvent& e) {
        if (e.pitch == 700)
            s.own.push_back(e);
    });
    keyer.feed("<V,255,><U,0,><M,CQ TEST DL1ZZ,700,28,255,><D,W1AW,AL,5,640,25,255,><C,>"
               "<M,W1AW 5NN MA,700,28,255,><X,W1AW,><M,TU DL1ZZ TEST,700,28,255,>");
    const std::int64_t end = keyer.busyUntil() + rate;
    std::vector<float> buffer(period);
    while (keyer.position() < end) {
        keyer.render(buffer.data(), buffer.size());
        s.samples.insert(s.samples.end(), buffer.begin(), buffer.end());
    }
    return s;
}

TEST(BandConditions, theBandIsMutedWhileTheUserKeysAndNothingReachesFullScale)
{
    struct Case {
        BandPreset preset;
        bool qsk;
    };
    for (const Case c : {Case{BandPreset::Light, false}, Case{BandPreset::Medium, false}, Case{BandPreset::Heavy, false},
                         Case{BandPreset::Heavy, true}}) {
        auto band = presetConditions(c.preset);
        band.staticPerMinute = 30;   // crashes all through the messages
        band.qsk = c.qsk;
        const KeyedSession heard = keyedSession(band);
        // The same receiver on a silent band: the side tone, and the callers
        // between the messages.
        auto silent = quietBand(band.bandwidthHz);
        silent.qsk = c.qsk;
        const KeyedSession clean = keyedSession(silent);
        ASSERT_EQ(clean.own.size(), 3u);
        const std::string where = std::string(presetName(c.preset)) + (c.qsk ? " with QSK" : "");
        ASSERT_EQ(heard.samples.size(), clean.samples.size());
        float loudest = 0;
        for (float v : heard.samples)
            loudest = std::max(loudest, std::abs(v));
        EXPECT_LT(loudest, 0.999f) << where;

        // While a message is keyed the side tone is alone (semi break-in), or
        // the band is heard between its elements (full break-in).
        std::size_t differing = 0, keyed = 0;
        for (const SoundingEvent& e : heard.own) {
            for (std::int64_t t = e.down; t < e.up; ++t) {
                const auto n = static_cast<std::size_t>(t);
                ++keyed;
                differing += heard.samples[n] != clean.samples[n] ? 1 : 0;
            }
        }
        if (c.qsk)
            EXPECT_GT(differing, keyed / 5) << where;
        else
            EXPECT_EQ(differing, 0u) << where;
        // And after the message the band is back.
        const auto after = static_cast<std::size_t>(heard.own.front().up + rate / 2);
        EXPECT_GT(listen::rms(heard.samples, after, after + rate / 20), 0.0) << where;
    }
}

TEST(BandConditions, theSameSeedSoundsTheSameWhateverTheBlockSize)
{
    // A sound card asks for short periods, a file is rendered in long ones.
    auto band = presetConditions(BandPreset::Heavy);
    band.staticPerMinute = 30;
    band.interferencePerHour = 600;
    band.qsk = true;
    const KeyedSession card = keyedSession(band, 256);
    for (std::size_t period : {4800u, 1000u, 37u}) {
        const KeyedSession file = keyedSession(band, period);
        const std::size_t n = std::min(card.samples.size(), file.samples.size());
        ASSERT_GT(n, static_cast<std::size_t>(10 * rate));
        EXPECT_TRUE(std::equal(card.samples.begin(), card.samples.begin() + long(n), file.samples.begin())) << period;
    }
}

TEST(BandConditions, callersAreStillCopiedThroughEveryPreset)
{
    // Crashes, and the faster fades of the moderate and disturbed paths, take
    // letters as they do on the air (the operator asks again); without them
    // the copy is whole.
    struct Case {
        BandPreset preset;
        int level;
        bool fading;
    };
    for (const Case c : {Case{BandPreset::Light, 40, true}, Case{BandPreset::Medium, 120, false},
                         Case{BandPreset::Heavy, 200, false}, Case{BandPreset::Heavy, 60, false}}) {
        auto band = presetConditions(c.preset);
        band.staticPerMinute = 0;
        band.interferencePerHour = 0;
        band.fading = c.fading;
        const Render r = render("<D,DL1ABC,BOB,123,600,25," + std::to_string(c.level) + ",><C,><X,DL1ABC,>", band,
                                true, 0, 11);
        EXPECT_EQ(listen::decode(r.samples, 600, 25, rate), "DL1ABC BOB 123") << presetName(c.preset) << " " << c.level;
    }
}

TEST(BandConditionsFile, keepsEverySettingAndFallsBackToOff)
{
    test::TempFolder folder;
    const std::string path = folder.file(bandConditionsFileName);
    EXPECT_EQ(readBandConditions(path), BandConditions{}) << "no file: Off";

    auto custom = presetConditions(BandPreset::Medium);
    custom.preset = BandPreset::Custom;
    custom.bandwidthHz = 250;
    custom.noiseDb = -44;
    custom.dopplerSpreadHz = 0.3;
    custom.qsk = true;
    writeBandConditions(path, custom);
    EXPECT_EQ(readBandConditions(path), custom);
    EXPECT_NE(fileBytes(path).find("PRESET=Custom\r\nNOISE_DB=-44\r\nBANDWIDTH_HZ=250\r\n"), std::string::npos);

    folder.write(bandConditionsFileName, "preset=heavy\nNOISE_DB=5\nBANDWIDTH_HZ=700\nFADING_DEPTH=x\n"
                                         "FLUTTER_SHARE=400\nSTATIC_PER_MINUTE=-3\n");
    const auto read = readBandConditions(path);
    EXPECT_EQ(read.preset, BandPreset::Heavy);
    EXPECT_EQ(read.noiseDb, BandConditions::loudestNoiseDb);
    EXPECT_EQ(read.bandwidthHz, 500);
    EXPECT_EQ(read.fadingDepth, 0) << "not a number: the default";
    EXPECT_EQ(read.flutterShare, 100);
    EXPECT_EQ(read.staticPerMinute, 0);

    folder.write(bandConditionsFileName, "PRESET=Stormy\n");
    EXPECT_EQ(readBandConditions(path).preset, BandPreset::Custom);
}

TEST(BandConditionsFile, valuesWrittenByHandAreReadAsMeantOrNamedOnce)
{
    test::TempFolder folder;
    const std::string path = folder.file(bandConditionsFileName);
    struct Case {
        const char* line;
        bool understood;
        int BandConditions::*field;
        int value;
    };
    const Case cases[] = {
        {"NOISE_DB= -20 ", true, &BandConditions::noiseDb, -20},
        {"BANDWIDTH_HZ=+250", true, &BandConditions::bandwidthHz, 250},
        {"BANDWIDTH_HZ=-2147483648", true, &BandConditions::bandwidthHz, 250},
        {"BANDWIDTH_HZ=2147483647", true, &BandConditions::bandwidthHz, 2400},
        {"BANDWIDTH_HZ=99999999999999999999", false, &BandConditions::bandwidthHz, 500},
        {"STATIC_PER_MINUTE=\t12", true, &BandConditions::staticPerMinute, 12},
        {"FADING_DEPTH=x", false, &BandConditions::fadingDepth, 0},
        {"FADING_DEPTH=+-5", false, &BandConditions::fadingDepth, 0},
        {"FADING_DEPTH=", false, &BandConditions::fadingDepth, 0},
        {"FLUTTER_SHARE=1 0", false, &BandConditions::flutterShare, 0},
    };
    for (const Case& c : cases) {
        folder.write(bandConditionsFileName, std::string("PRESET=Custom\n") + c.line + "\n");
        const auto reading = readBandConditionsFile(path);
        EXPECT_EQ(reading.conditions.*c.field, c.value) << c.line;
        EXPECT_EQ(reading.notUnderstood.empty(), c.understood) << c.line;
        const std::string notice = notUnderstoodNotice(reading);
        if (c.understood) {
            EXPECT_EQ(notice, "") << c.line;
        } else {
            EXPECT_TRUE(notice.starts_with("ERROR: BandConditions.rst")) << notice;
            EXPECT_NE(notice.find(c.line), std::string::npos) << notice;
        }
    }

    folder.write(bandConditionsFileName, "DOPPLER_SPREAD_HZ= 1.5 \nQSK= yes\nFADING=maybe\n");
    const auto reading = readBandConditionsFile(path);
    EXPECT_DOUBLE_EQ(reading.conditions.dopplerSpreadHz, 1.5);
    EXPECT_TRUE(reading.conditions.qsk);
    EXPECT_EQ(reading.notUnderstood, std::vector<std::string>{"FADING=maybe"});
}

} // namespace
} // namespace zpt::softkeyer
