// What the keyer renders, read back from a WAV file and measured.

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/WavWriter.h"
#include "softkeyer/ToneDecoder.h"

namespace zpt::softkeyer {
namespace {

// Fixture shared by the tests below. The same state and random live through every render in one
// test, so a test that loops resets or sets the state itself before each render.
class RenderedAudio : public ::testing::Test {
protected:
    // Feeds the commands at once, renders until the keyer is done and reads the
    // file back.
    measure::Wav render(const std::string& commands)
    {
        // Each render gets a new keyer, so nothing queued by an earlier render carries over. It
        // shares the fixture's levels, edge length and random draws.
        SoftKeyer keyer(state, random);
        const std::string path = folder.file("keyer.wav");
        {
            // The writer has its own block, so it is closed and gone before the file is read back.
            WavWriter wav(path, sampleRate);
            keyer.feed(commands);
            std::vector<float> buffer(1000);
            // Rendering goes on in whole 1000-sample blocks until at least 2000 samples past
            // busyUntil. The file therefore holds the last fall and some silence after it, and
            // ends up to 999 samples further on.
            while (keyer.position() < keyer.busyUntil() + 2000) {
                keyer.render(buffer.data(), buffer.size());
                wav.write(buffer.data(), buffer.size());
            }
            wav.close();
        }
        return measure::readWav(path);
    }

    test::TempFolder folder;
    KeyerState state;
    test::ScriptedRandom random;
};

TEST_F(RenderedAudio, isMono16BitAt48kHz)
{
    // Any short transmission will do here, since only the header is checked.
    const auto wav = render("<M,E,600,20,200,>");
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
}

TEST_F(RenderedAudio, elementsAndGapsLastAsPARISSays)
{
    for (int wpm : {10, 15, 20, 25, 30, 40}) {
        const auto wav = render("<M,PARIS,600," + std::to_string(wpm) + ",255,>");
        const auto a = measure::measuredEnvelope(wav.samples, 600, wav.rate);
        // The measured envelope is scaled to the fitted tone, so 0.5 is half of full height.
        const auto found = measure::elements(a, 0.5);
        ASSERT_EQ(found.size(), measure::parisMarks().size()) << wpm;
        // One dit lasts 1.2 / wpm seconds. At 20 wpm that is 0.06 s, or 2880 samples at 48 kHz.
        const double dit = 1.2 / wpm * wav.rate;   // samples
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].length(), measure::parisMarks()[i] * dit, 0.5) << wpm << " wpm, element " << i;
            if (i > 0) {
                // Gap i-1 runs from the half-fall of element i-1 to the half-rise of element i.
                EXPECT_NEAR(found[i].down - found[i - 1].up, measure::parisGaps()[i - 1] * dit, 0.5)
                    << wpm << " wpm, gap " << i;
            }
        }
        // The span from the first half-rise to the last half-fall is 43 dits: the 50 of PARIS less
        // the closing 7-dit word gap.
        EXPECT_NEAR(found.back().up - found.front().down, 43 * dit, 0.5) << wpm;
    }
}

TEST_F(RenderedAudio, wordsAreSevenDitsApart)
{
    const auto wav = render("<M,E E,600,20,255,>");
    const auto a = measure::measuredEnvelope(wav.samples, 600, wav.rate);
    const auto found = measure::elements(a, 0.5);
    ASSERT_EQ(found.size(), 2u);
    // At 20 wpm the gap is 7 × 0.06 s × 48000 = 20160 samples, from the first E's half-fall to the
    // second E's half-rise.
    EXPECT_NEAR(found[1].down - found[0].up, 7 * 0.06 * wav.rate, 0.5);
}

TEST_F(RenderedAudio, pitchIsTheCommandsPitch)
{
    for (int pitch : {200, 400, 600, 750, 1000}) {
        const auto wav = render("<M,T,"+ std::to_string(pitch) + ",10,255,>");
        // The middle of the 360 ms dah, away from the edges.
        EXPECT_NEAR(measure::pitchByZeroCrossings(wav.samples, 9600, 16000, wav.rate), pitch, 0.05) << pitch;
    }
}

TEST_F(RenderedAudio, levelFollowsThePlaceBetweenBottomAndTop)
{
    struct Case {
        const char* range;
        int level;
        double wiper;   // where the potentiometer ends up, 0..255
    };
    // The wiper is bottom + level/255 × (top − bottom). For example, top 200, bottom 50 and level
    // 102 give 50 + 0.4 × 150 = 110. With no range set, top 255 and bottom 0 give level 127 → 127.
    // With bottom 100 only, level 51 gives 100 + 0.2 × 155 = 131.
    const Case cases[] = {
        {"", 255, 255},
        {"", 127, 127},
        {"<V,200,>", 255, 200},
        {"<V,200,><U,50,>", 0, 50},
        {"<V,200,><U,50,>", 102, 110},
        {"<U,100,>", 51, 131},
        {"<V,0,><U,0,>", 200, 0},
    };
    for (const Case& c : cases) {
        // Reset the levels so that a range set by one case does not reach the next.
        state = KeyerState();
        const auto wav = render(std::string(c.range) + "<M,T,600,20," + std::to_string(c.level) + ",>");
        measure::Tone tone;
        measure::measuredEnvelope(wav.samples, 600, wav.rate, &tone);
        // The amplitude comes from the tone fitted on the middle of the dah, so it is free of the
        // edges.
        EXPECT_NEAR(tone.amplitude(), c.wiper / 255 * SoftKeyer::fullScale, 1e-4) << c.range << " " << c.level;
    }
}

TEST_F(RenderedAudio, edgesAreRaisedCosinesOfTheSetLength)
{
    for (int edgeMs : {2, 5, 8}) {
        state.setEdgeMs(edgeMs);
        const auto wav = render("<M,T,600,20,255,>");
        const auto a = measure::measuredEnvelope(wav.samples, 600, wav.rate);
        const double full = 1.0;
        // There are 48 samples to the millisecond at 48 kHz, so a 5 ms edge is 240 samples.
        const double edge = edgeMs * 48.0;
        // This finds the interpolated sample where the first element's rise crosses the given
        // fraction of full height.
        const auto at = [&](double fraction) { return measure::elements(a, full * fraction).front().down; };
        // A raised cosine reaches a fraction p of full after acos(1 - 2p) / pi of its length.
        const double tenToNinety = at(0.9) - at(0.1);
        // For 10 to 90 percent the result is about 0.590 of the edge, e.g. about 141.7 samples for
        // a 5 ms edge.
        EXPECT_NEAR(tenToNinety, edge * (std::acos(-0.8) - std::acos(0.8)) / std::numbers::pi, 0.5) << edgeMs;
        const double oneToNinetyNine = at(0.99) - at(0.01);
        // For 1 to 99 percent it is about 0.873 of the edge, e.g. about 209 samples for 5 ms.
        EXPECT_NEAR(oneToNinetyNine, edge * (std::acos(-0.98) - std::acos(0.98)) / std::numbers::pi, 0.5) << edgeMs;
    }
}

TEST_F(RenderedAudio, theToneStartsAndEndsInSilence)
{
    const auto wav = render("<M,EE,600,40,255,>");
    ASSERT_GT(wav.samples.size(), 10u);
    // The first and last samples must be exactly zero: the file begins before the first rise and
    // ends at least 2000 samples after the keyer's busy time.
    EXPECT_EQ(wav.samples.front(), 0.0f);
    EXPECT_EQ(wav.samples.back(), 0.0f);
    // No step anywhere: from one sample to the next the tone moves no more than
    // a full-scale sine at its pitch can.
    const double step = SoftKeyer::fullScale * 2 * std::numbers::pi * 600 / 48000 + 1e-3;
    for (std::size_t n = 1; n < wav.samples.size(); ++n)
        ASSERT_LE(std::abs(wav.samples[n] - wav.samples[n - 1]), step) << n;
}

} // namespace
} // namespace zpt::softkeyer
