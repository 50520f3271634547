// The band the callers are heard through: rendered, seeded, and measured.

#include <cmath>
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
    // Outside a session the band is quiet, so the side tone is all there is.
    const std::string commands = "<M,PARIS PARIS,700,30,180,>";
    const Render clean = render(commands, std::nullopt, false);
    for (auto preset : {BandPreset::Light, BandPreset::Medium, BandPreset::Heavy}) {
        const Render band = render(commands, presetConditions(preset), false);
        EXPECT_EQ(band.samples, clean.samples) << presetName(preset);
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

TEST(BandConditions, receiverFilterPassesItsBandAndStopsTwiceItsWidthAway)
{
    for (int pitch : {400, 600, 1000}) {
        for (int bandwidth : BandConditions::bandwidths) {
            BandStage stage(1);
            auto band = quietBand(bandwidth);
            stage.setConditions(band);
            stage.setCentre(pitch);
            const double centre = stage.centreHz();
            const std::string where = std::to_string(bandwidth) + " Hz for " + std::to_string(pitch);
            EXPECT_EQ(centre, bandwidth / 2 + 200 > pitch ? bandwidth / 2 + 200 : pitch) << where;
            EXPECT_NEAR(stage.filterGainDb(pitch), 0.0, 1.5) << where << ": the side tone's pitch is heard";
            EXPECT_NEAR(stage.filterGainDb(centre), 0.0, 1e-3) << where;
            EXPECT_GT(stage.filterGainDb(centre + bandwidth / 4.0), -1.5) << where;
            EXPECT_GT(stage.filterGainDb(centre - bandwidth / 4.0), -1.5) << where;
            for (double away : {centre + 2.0 * bandwidth, centre + 4.0 * bandwidth, centre - 2.0 * bandwidth}) {
                if (away > 0) {
                    EXPECT_LT(stage.filterGainDb(away), -40.0) << where << ", at " << away;
                }
            }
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
    crashes.staticPerMinute = 30;
    const Render stormy = render(caller, crashes, true, 30.0);
    ASSERT_GT(stormy.counts.staticBursts, 5);
    float loudest = 0;
    for (float v : stormy.samples)
        loudest = std::max(loudest, std::abs(v));
    EXPECT_LE(loudest, 0.95f);
    EXPECT_GT(loudest, 0.5f) << "the crashes are heard";
}

TEST(BandConditions, fadingEnvelopeIsRayleighWithUnchangedMeanPower)
{
    // Two hours of fading, one gain a millisecond.
    for (double rateHz : {0.1, 0.6, 30.0}) {
        Fading fading(rateHz, 1.0, 42);
        const int steps = 2 * 3600 * 1000;
        double sum = 0;
        int deep = 0;
        for (int i = 0; i < steps; ++i) {
            const double p = fading.nextPower();
            sum += p;
            deep += p < 0.1 ? 1 : 0;
        }
        EXPECT_NEAR(sum / steps, 1.0, 0.1) << rateHz << " Hz";
        // For a Rayleigh envelope the power is exponential: 1 - e^-0.1 of the
        // time it is more than 10 dB below its mean.
        EXPECT_NEAR(double(deep) / steps, 1.0 - std::exp(-0.1), 0.03) << rateHz << " Hz";
    }
}

TEST(BandConditions, shallowFadingNeverFallsTenDecibelsBelowTheMean)
{
    Fading fading(0.3, 0.5, 42);
    std::vector<float> ones(48000 * 600, 1.0f);
    fading.apply(ones.data(), ones.size());
    double power = 0;
    float weakest = 1.0f;
    for (float v : ones) {
        weakest = std::min(weakest, v * v);
        power += double(v) * v;
    }
    EXPECT_GE(weakest, 0.5f - 1e-4f);
    EXPECT_NEAR(power / double(ones.size()), 1.0, 0.1);
}

TEST(BandConditions, staticBurstsComeAtTheirRateAndAreHeard)
{
    auto band = quietBand(2400);
    band.staticPerMinute = 30;
    const Render r = render("", band, true, 300.0);
    // 150 expected in five minutes; four standard deviations either way.
    EXPECT_NEAR(r.counts.staticBursts, 150, 50);
    // The bursts in the sound: loud stretches of at least 150 ms. Bursts that
    // overlap are heard as one.
    const auto a = listen::detector(r.samples, 600, rate, 960);
    const auto heard = listen::stretches(a, 0.02, 0.05 * rate, 0.15 * rate);
    EXPECT_LE(heard.size(), static_cast<std::size_t>(r.counts.staticBursts));
    EXPECT_GE(heard.size(), static_cast<std::size_t>(r.counts.staticBursts * 0.6));
}

TEST(BandConditions, interferingStationsComeAtTheirRateAFewHundredHertzOff)
{
    auto band = quietBand(2400);
    band.interferencePerHour = 600;
    const Render r = render("", band, true, 300.0);
    // 50 expected in five minutes.
    EXPECT_NEAR(r.counts.interferers, 50, 28);
    // Each is heard, off the centre: nothing at 600 Hz, something 200-500 Hz away.
    double atCentre = 0;
    double off = 0;
    const std::vector<float> twoMinutes(r.samples.begin(), r.samples.begin() + 120 * rate);
    for (double hz = 100; hz <= 1100; hz += 20) {
        const double p = listen::powerAt(twoMinutes, hz, rate);
        if (std::abs(hz - 600) < 100)
            atCentre += p;
        else if (std::abs(hz - 600) >= 200 && std::abs(hz - 600) <= 500)
            off += p;
    }
    EXPECT_GT(off, 100 * atCentre);
    // Whole transmissions heard: the sound's level, its characters joined
    // across their gaps. A station deep in a fade, or one right after
    // another, is heard as less.
    std::vector<double> level(r.samples.size());
    double sum = 0;
    for (std::size_t n = 0; n < r.samples.size(); ++n) {
        sum += std::abs(r.samples[n]) - (n >= 96 ? std::abs(r.samples[n - 96]) : 0.0f);
        level[n] = sum / 96;
    }
    const auto heard = listen::stretches(level, 0.002, 0.3 * rate, 0.02 * rate);
    EXPECT_LE(heard.size(), static_cast<std::size_t>(r.counts.interferers));
    EXPECT_GE(heard.size(), static_cast<std::size_t>(r.counts.interferers * 0.6));
}

TEST(BandConditions, callersAreStillCopiedThroughEveryPreset)
{
    // Crashes, and at Heavy the deepest Rayleigh fades, take letters as they
    // do on the air (the operator asks again); without them the copy is whole.
    struct Case {
        BandPreset preset;
        int level;
        bool fading;
    };
    for (const Case c : {Case{BandPreset::Light, 40, true}, Case{BandPreset::Medium, 120, true},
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

} // namespace
} // namespace zpt::softkeyer
