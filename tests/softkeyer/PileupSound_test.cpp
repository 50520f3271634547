// Pileup callers on the software keyer: sounding over each other, falling
// silent, and heard one by one through the band.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/FakeSeams.h"
#include "softkeyer/BandListener.h"
#include "softkeyer/SoftKeyer.h"

namespace zpt::softkeyer {
namespace {

constexpr int rate = sampleRate;

std::int64_t samples(double ms) { return static_cast<std::int64_t>(ms * rate / 1000.0); }

const std::string cqAndThree = "<M,CQ TEST,600,25,200,>"
                               "<P,1,K1ABC,BOB,12,450,24,200,><P,2,W2XYZ,ANN,7,650,30,150,>"
                               "<P,3,G3AAA,TOM,99,850,20,220,>"
                               "<K,1,100,1,><K,2,400,2,><K,3,1300,1,>";

struct PileupKeyer : ::testing::Test {
    PileupKeyer()
    {
        keyer.onSounding([this](const SoundingEvent& e) { sounded.push_back(e); });
    }
    void play(std::int64_t count)
    {
        std::vector<float> buffer(static_cast<std::size_t>(count));
        keyer.render(buffer.data(), buffer.size());
    }

    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer{state, random};
    std::vector<SoundingEvent> sounded;
};

TEST_F(PileupKeyer, callersStartTheirPauseAfterTheCqAndSoundOverEachOther)
{
    keyer.feed(cqAndThree);
    ASSERT_EQ(sounded.size(), 4u);
    const SoundingEvent& cq = sounded[0];
    EXPECT_EQ(cq.slot, 0);
    const std::int64_t cqEnd = cq.up + samples(2.5);   // the end of its last fall
    const int delays[] = {100, 400, 1300};
    const char* texts[] = {"K1ABC", "W2XYZ W2XYZ", "G3AAA"};
    for (int slot = 1; slot <= 3; ++slot) {
        const SoundingEvent& e = sounded[static_cast<std::size_t>(slot)];
        EXPECT_EQ(e.slot, slot);
        EXPECT_EQ(e.text, texts[slot - 1]);
        EXPECT_EQ(e.down, cqEnd + samples(delays[slot - 1])) << slot;
    }
    EXPECT_LT(sounded[2].down, sounded[1].up);   // over each other
    EXPECT_LT(sounded[3].down, sounded[2].up);
    EXPECT_EQ(keyer.busyUntil(), std::max({sounded[1].up, sounded[2].up, sounded[3].up}) + samples(2.5));
}

TEST_F(PileupKeyer, silenceDropsTheCallsNotStartedAndTheCurrentCallerFollowsTheRest)
{
    random.script = {200};
    keyer.feed(cqAndThree);
    const std::int64_t cqEnd = sounded[0].up + samples(2.5);
    play(cqEnd + samples(800));   // the first two are calling, the third not yet
    keyer.feed("<Q,><D,W2XYZ,ANN,7,650,30,150,><X,W2XYZ,>");
    const std::int64_t underWay = std::max(sounded[1].up, sounded[2].up);
    ASSERT_EQ(sounded.size(), 5u);
    EXPECT_EQ(sounded[4].slot, 0);
    EXPECT_EQ(sounded[4].text, "ANN 7");
    EXPECT_EQ(sounded[4].down, underWay + samples(200));
    EXPECT_EQ(keyer.busyUntil(), sounded[4].up + samples(2.5));

    // G3AAA, due at 850 Hz, is never heard.
    std::vector<float> rest(static_cast<std::size_t>(keyer.busyUntil() - keyer.position()));
    keyer.render(rest.data(), rest.size());
    EXPECT_LT(listen::powerAt(rest, 850, rate), 1e-3 * listen::powerAt(rest, 650, rate));
}

TEST_F(PileupKeyer, aSecondSilenceOrOneWithNothingCallingChangesNothing)
{
    keyer.feed("<M,CQ,600,25,200,><Q,><Q,>");
    EXPECT_EQ(keyer.busyUntil(), sounded[0].up + samples(2.5));
}

// Three two-pole resonators at the caller's pitch, each about 80 Hz wide: what
// an operator's narrow receiver filter does when tuned to one station of the
// pileup (a station 200 Hz away comes through some 40 dB down).
std::vector<float> tunedTo(std::vector<float> x, double pitch)
{
    const double r = 1.0 - std::numbers::pi * 80.0 / rate;
    const double c = 2.0 * r * std::cos(2.0 * std::numbers::pi * pitch / rate);
    for (int stage = 0; stage < 3; ++stage) {
        double y1 = 0, y2 = 0;
        for (float& v : x) {
            const double y = (1.0 - r) * v + c * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            v = static_cast<float>(y);
        }
    }
    return x;
}

TEST(PileupThroughTheBand, eachCallerOfASeededPileupDecodesAtItsOwnPitch)
{
    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer(state, random, 5);
    BandConditions band = presetConditions(BandPreset::Light);
    band.staticPerMinute = 0;
    band.interferencePerHour = 0;
    keyer.setBandConditions(band);
    keyer.setSessionRunning(true);
    std::int64_t cqEnd = 0;
    keyer.onSounding([&cqEnd](const SoundingEvent& e) {
        if (e.slot == 0)
            cqEnd = e.up + rate / 100;
    });
    keyer.feed("<M,CQ TEST,600,25,200,>"
               "<P,1,K1ABC,BOB,12,400,24,200,><P,2,W2XYZ,ANN,7,600,30,150,><P,3,G3AAA,TOM,99,800,20,220,>"
               "<K,1,100,1,><K,2,400,2,><K,3,900,1,>");
    std::vector<float> heard;
    std::vector<float> period(256);
    while (keyer.position() < keyer.busyUntil() + rate / 2) {
        keyer.render(period.data(), period.size());
        if (keyer.position() > cqEnd)   // from the end of the CQ on
            heard.insert(heard.end(), period.begin(), period.end());
    }
    // The three call over each other; each is told apart from the others by
    // its pitch alone.
    EXPECT_EQ(listen::decode(tunedTo(heard, 400), 400, 24, rate), "K1ABC");
    EXPECT_EQ(listen::decode(tunedTo(heard, 600), 600, 30, rate), "W2XYZ W2XYZ");
    EXPECT_EQ(listen::decode(tunedTo(heard, 800), 800, 20, rate), "G3AAA");
}

} // namespace
} // namespace zpt::softkeyer
