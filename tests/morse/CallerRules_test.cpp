#include "morse/CallerRules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/CalibrationRun.h"
#include "fakes/FakeSeams.h"
#include "morse/MorseCode.h"
#include "morse/ParisTiming.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/SoftKeyer.h"

namespace zpt::morse {
namespace {

// The caller rules both keyers follow: the commands after a club caller was
// loaded, and what is sounded, as text as written (not yet cleaned of what the
// keyer cannot sound).
struct RuleCase {
    const char* commands;
    std::vector<std::string> texts;
};

const std::string clubCaller = "<D,K1ABC,BOB,123,650,30,150,>";

const RuleCase ruleCases[] = {
    {"<C,>", {"K1ABC"}},
    {"<X,K1ABC,>", {"BOB 123"}},
    {"<X,k1abc,>", {"BOB 123"}},             // letter case ignored
    {"<X,K1ABD,>", {"K1ABC BOB 123"}},       // wrong copy: call first
    {"<X,K1AB,>", {"K1ABC BOB 123"}},
    {"<X,,>", {"K1ABC BOB 123"}},
    {"<X,K1,ABC,>", {"K1ABC BOB 123"}},      // a comma in the copied call
    {"<N,>", {"BOB BOB"}},
    {"<R,>", {"123 123"}},
    {"<A,>", {}},                            // nothing sent yet to repeat
    {"<C,><A,>", {"K1ABC", "K1ABC"}},
    {"<X,K1ABD,><A,>", {"K1ABC BOB 123", "K1ABC BOB 123"}},
    {"<N,><A,>", {"BOB BOB", "BOB BOB"}},
    {"<S,>", {}},
    {"<S,><C,>", {"K1ABC"}},
    {"<V,100,><U,20,>", {}},
    {"<M,TU,700,28,99,><A,>", {"TU"}},      // the user's message is not the caller's
    {"<M,hi, there,600,20,100,>", {"HI, THERE"}},
    {"<M,@#$,600,20,100,><M,,600,20,100,>", {}},
    {"<M,TEST,6x0,20,100,><M,TEST,600,20,>", {}},
    {"<D,W9XY,ANN,,500,20,100,><X,W9XY,><R,><C,>", {"ANN", "W9XY"}},   // no exchange 2
    {"<D,W9XY,ANN,7,500,20,100,><A,><C,>", {"W9XY"}},                  // a new caller has sent nothing
    {"<D,W9XY,ANN,7,5x0,20,100,><C,>", {"K1ABC"}},                     // a damaged caller is not taken
    // Pileup callers: loaded into a slot, calling once or twice, apart from the current caller.
    {"<P,2,W9XY,ANN,7,500,20,100,><K,2,300,1,>", {"W9XY"}},
    {"<P,2,W9XY,ANN,7,500,20,100,><K,2,0,2,>", {"W9XY W9XY"}},
    {"<P,8,W9XY,ANN,7,500,20,100,><K,8,99999,1,>", {"W9XY"}},           // the pause is held to 10 s
    {"<K,3,100,1,>", {}},                                               // an empty slot is silent
    {"<P,9,W9XY,ANN,7,500,20,100,><K,9,100,1,>", {}},                   // slots are 1..8
    {"<P,0,W9XY,ANN,7,500,20,100,><K,0,100,1,>", {}},
    {"<P,2,W9XY,ANN,7,500,20,100,><K,2,100,3,>", {}},                   // once or twice only
    {"<P,2,W9XY,ANN,7,500,20,100,><K,2,x,1,><K,2,100,>", {}},
    {"<P,2,W9XY,ANN,7,5x0,20,100,><K,2,100,1,>", {}},                   // a damaged caller is not taken
    {"<P,2,W9XY,ANN,7,500,20,100,><P,2,N0QQ,ED,8,500,20,100,><K,2,0,1,>", {"N0QQ"}},
    {"<C,><P,2,W9XY,ANN,7,500,20,100,><K,2,0,1,><A,>", {"K1ABC", "W9XY", "K1ABC"}},   // A is the current caller's
    {"<P,2,W9XY,ANN,7,500,20,100,><Q,><C,><X,K1ABC,>", {"K1ABC", "BOB 123"}},         // Q leaves the current caller
};

// What the text sounds as: upper case, only what has a code, blanks collapsed.
std::string cleaned(const RepeatedText& text)
{
    std::string out;
    MorseWalker<RepeatedText> walker(text);
    UnitMark m;
    while (walker.next(m)) {
        if (m.afterWordGap)
            out.push_back(' ');
        if (m.startsCharacter)
            out.push_back(m.character);
    }
    return out;
}

std::vector<std::string> heardFromRules(const std::string& bytes)
{
    FrameReader<128> reader;
    CallerRules<128> rules;
    std::vector<std::string> heard;
    for (char c : bytes) {
        if (!reader.feed(c))
            continue;
        const Response r = rules.respond(reader.frame());
        if (r.effect == Effect::Sound)
            heard.push_back(cleaned(RepeatedText{r.sounding.text, r.sounding.twice}));
    }
    return heard;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = upperCase(c);
    return text;
}

TEST(CallerRules, bothKeyersAnswerAsTheTableSays)
{
    for (const RuleCase& c : ruleCases) {
        std::vector<std::string> expected;
        for (const auto& t : c.texts)
            expected.push_back(upper(t));
        EXPECT_EQ(heardFromRules(clubCaller + c.commands), expected) << "keyer firmware: " << c.commands;

        softkeyer::KeyerState state;
        test::ScriptedRandom random;
        softkeyer::SoftKeyer soft(state, random);
        std::vector<std::string> got;
        soft.onSounding([&got](const softkeyer::SoundingEvent& e) { got.push_back(e.text); });
        soft.feed(clubCaller + c.commands);
        EXPECT_EQ(got, expected) << "software keyer: " << c.commands;
    }
}

TEST(CallerRules, callerCommandsSoundNothingWithoutACaller)
{
    EXPECT_TRUE(heardFromRules("<C,><X,K1ABC,><N,><R,><A,><S,>").empty());
}

TEST(CallerRules, soundsCarryTheirOwnPitchSpeedAndLevelWithinTheKeyersRanges)
{
    FrameReader<128> reader;
    CallerRules<128> rules;
    std::vector<Sounding> got;
    for (char c : std::string("<M,E,99999,999,999,><M,E,1,1,0,>" + clubCaller + "<C,>")) {
        if (!reader.feed(c))
            continue;
        const Response r = rules.respond(reader.frame());
        if (r.effect == Effect::Sound)
            got.push_back(r.sounding);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].pitch, 4000);
    EXPECT_EQ(got[0].wpm, 100);
    EXPECT_EQ(got[0].level, 255);
    EXPECT_EQ(got[1].pitch, 100);
    EXPECT_EQ(got[1].wpm, 5);
    EXPECT_EQ(got[1].level, 0);
    EXPECT_EQ(got[2].pitch, 650);
    EXPECT_EQ(got[2].wpm, 30);
    EXPECT_EQ(got[2].level, 150);
    EXPECT_FALSE(got[1].fromCaller);
    EXPECT_TRUE(got[2].fromCaller);
}

TEST(CallerRules, levelCommandsGiveTheLevelWithinRange)
{
    struct Case {
        const char* command;
        Effect effect;
        int level;
    };
    const Case cases[] = {
        {"<V,200,>", Effect::SetTop, 200},   {"<U,30,>", Effect::SetBottom, 30},
        {"<V,9999,>", Effect::SetTop, 255},  {"<V,200>", Effect::SetTop, 200},   // last comma left out
        {"<U,x,>", Effect::Nothing, 0},      {"<V,,>", Effect::Nothing, 0},
        {"<V,>", Effect::Nothing, 0},
    };
    for (const Case& c : cases) {
        FrameReader<128> reader;
        CallerRules<128> rules;
        Response r;
        for (const char* p = c.command; *p; ++p) {
            if (reader.feed(*p))
                r = rules.respond(reader.frame());
        }
        EXPECT_EQ(r.effect, c.effect) << c.command;
        if (c.effect != Effect::Nothing) {
            EXPECT_EQ(r.level, c.level) << c.command;
        }
    }
}

// The calibration message right after a level command sounds at the limit it
// set; any other message, or one after something else came between, is placed
// inside the range as before.
TEST(CallerRules, onlyTheMessageRightAfterALevelCommandAtItsLevelSoundsAtTheLimit)
{
    struct Case {
        const char* commands;
        std::vector<bool> atLimit;   // per sounding
    };
    const Case cases[] = {
        {"<V,140,><M,VVV,500,20,140,>", {true}},
        {"<U,30,><M,VVV,500,20,30,>", {true}},
        {"<V,140,><M,VVV,500,20,139,>", {false}},                      // another level
        {"<V,140,><S,><M,VVV,500,20,140,>", {false}},                  // something came between
        {"<V,140,><M,VVV,500,20,140,><M,VVV,500,20,140,>", {true, false}},
        {"<V,x,><M,VVV,500,20,140,>", {false}},                        // no level taken
        {"<V,140,><M,VVV,5x0,20,140,><M,VVV,500,20,140,>", {false}},   // a broken message ends it too
        {"<M,VVV,500,20,255,>", {false}},
        {"<V,140,><D,K1ABC,BOB,1,600,20,140,><C,>", {false}},
    };
    for (const Case& c : cases) {
        FrameReader<128> reader;
        CallerRules<128> rules;
        std::vector<bool> got;
        for (const char* p = c.commands; *p; ++p) {
            if (!reader.feed(*p))
                continue;
            const Response r = rules.respond(reader.frame());
            if (r.effect == Effect::Sound)
                got.push_back(r.sounding.atLimit);
        }
        EXPECT_EQ(got, c.atLimit) << "keyer firmware: " << c.commands;

        softkeyer::KeyerState state;
        test::ScriptedRandom random;
        softkeyer::SoftKeyer soft(state, random);
        std::vector<int> levels;
        soft.onSounding([&levels](const softkeyer::SoundingEvent& e) { levels.push_back(e.level); });
        soft.feed(c.commands);
        EXPECT_EQ(levels.size(), c.atLimit.size()) << "software keyer: " << c.commands;
    }
}

TEST(KeyerLevel, potentiometerStepIsTheSoftwareKeyersAmplitudeRounded)
{
    const int ranges[][2] = {{0, 255}, {40, 200}, {200, 40}, {17, 17}, {255, 0}, {3, 250}};
    for (const auto& range : ranges) {
        softkeyer::KeyerState state;
        state.setBottom(range[0]);
        state.setTop(range[1]);
        for (int level = 0; level <= 255; ++level) {
            const int wiper = placedLevel(static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(range[0]),
                                          static_cast<std::uint8_t>(range[1]));
            EXPECT_NEAR(wiper, state.amplitudeFor(level) * 255.0, 0.5) << range[0] << ".." << range[1] << " " << level;
        }
    }
}

TEST(MorseTable, everyCharacterSoundsItsInternationalCode)
{
    struct Case {
        char character;
        const char* pattern;
    };
    const Case cases[] = {
        {'A', ".-"}, {'B', "-..."}, {'C', "-.-."}, {'D', "-.."}, {'E', "."}, {'F', "..-."}, {'G', "--."},
        {'H', "...."}, {'I', ".."}, {'J', ".---"}, {'K', "-.-"}, {'L', ".-.."}, {'M', "--"}, {'N', "-."},
        {'O', "---"}, {'P', ".--."}, {'Q', "--.-"}, {'R', ".-."}, {'S', "..."}, {'T', "-"}, {'U', "..-"},
        {'V', "...-"}, {'W', ".--"}, {'X', "-..-"}, {'Y', "-.--"}, {'Z', "--.."}, {'0', "-----"}, {'1', ".----"},
        {'2', "..---"}, {'3', "...--"}, {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."},
        {'8', "---.."}, {'9', "----."}, {'/', "-..-."}, {'?', "..--.."}, {'.', ".-.-.-"}, {',', "--..--"},
        {'=', "-...-"},
    };
    std::string known;
    for (const Case& c : cases) {
        EXPECT_EQ(morsePattern(c.character), c.pattern) << c.character;
        known.push_back(c.character);
        if (c.character >= 'A' && c.character <= 'Z') {
            EXPECT_EQ(morsePattern(static_cast<char>(c.character - 'A' + 'a')), c.pattern) << c.character;
        }
    }
    // Everything else has no code, so the keyer skips it.
    for (int c = -128; c < 128; ++c) {
        const char ch = static_cast<char>(c);
        if (known.find(upperCase(ch)) == std::string::npos) {
            EXPECT_EQ(morseCode(ch), 0) << c;
        }
    }
}

TEST(ParisTiming, ticksAreRoundedFromTheTextStartSoErrorsNeverAddUp)
{
    // 4 kHz ticks at 10..40 wpm are whole; 7 wpm (171.43 ms) is not.
    EXPECT_EQ(ditsToTicks<std::uint32_t>(1, 20, 4000), 240u);
    EXPECT_EQ(ditsToTicks<std::uint32_t>(7, 40, 4000), 840u);
    EXPECT_EQ(ditsToTicks<std::uint32_t>(1, 7, 4000), 686u);          // 685.71
    EXPECT_EQ(ditsToTicks<std::uint32_t>(1000, 7, 4000), 685714u);    // not 686000
    EXPECT_EQ(ditsToTicks<std::int64_t>(3, 25, 48000), 6912);
}

TEST(FrameReader, fieldsJoinBackWithTheirCommas)
{
    FrameReader<16> reader;
    std::string frames;
    for (char c : std::string("<M,a,b,,c>")) {
        if (!reader.feed(c))
            continue;
        {
            const Frame f = reader.frame();
            EXPECT_EQ(f.letter(), 'M');
            EXPECT_EQ(f.fieldCount(), 4u);
            const Slice all = f.fields(0, 4);
            EXPECT_EQ(std::string(all.data, all.length), "a,b,,c");
            const Slice mid = f.fields(1, 3);
            EXPECT_EQ(std::string(mid.data, mid.length), "b,");
            EXPECT_EQ(f.fields(2, 2).length, 0u);
            frames += "x";
        }
    }
    EXPECT_EQ(frames, "x");
}

TEST(FrameReader, frameAtCapacityIsReadAndOneByteMoreIsSkipped)
{
    for (const int extra : {0, 1}) {
        FrameReader<16> reader;
        const std::string command = "<M," + std::string(14 + static_cast<std::size_t>(extra), 'E') + ">";
        int frames = 0;
        for (char c : command)
            frames += reader.feed(c) ? 1 : 0;
        EXPECT_EQ(frames, extra == 0 ? 1 : 0) << command;
    }
}


// Bytes lost on the line (the chip's receive buffer ran full, a frame error)
// are marked where they were lost: the frame they belonged to is dropped, so
// "<V,2" and "0,>" of two commands never join into "<V,20,>". "|" marks a loss
// before the byte after it.
TEST(FrameReader, aLossOnTheLineDropsTheFrameInProgress)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> frames;   // letter and body
    };
    const Case cases[] = {
        {"<V,2|0,>", {}},
        {"<V,2|0,><V,200,>", {"V,200,"}},
        {"<V,200,>|<U,5,>", {"V,200,", "U,5,"}},   // lost between frames: nothing to drop
        {"<M,E,600,20,9|9,><C,>", {"C,"}},
        {"|<V,1,>", {"V,1,"}},
    };
    for (const Case& c : cases) {
        FrameReader<128> reader;
        std::vector<std::string> frames;
        for (const char* p = c.bytes; *p; ++p) {
            if (*p == '|') {
                reader.discard();
                continue;
            }
            if (reader.feed(*p)) {
                const Frame f = reader.frame();
                const Slice body = f.fields(0, f.fieldCount());
                frames.push_back(std::string(1, f.letter()) + "," + std::string(body.data, body.length) +
                                 (body.length ? "," : ""));
            }
        }
        EXPECT_EQ(frames, c.frames) << c.bytes;
    }
}

// The software keyer's side of the calibration table: the level of the last
// calibration message heard before Stop is the level the keyer stores, the
// window shows it, and nothing more starts sounding after Stop. Stop comes at
// moments all through a step: before anything was heard, during the half
// second after a level, while a message sounds, between steps.
TEST(CalibrationHeard, theSoftwareKeyerStoresTheLevelHeardWhenTheUserStops)
{
    for (const int stopMs : {1200, 1700, 3300, 4200, 4700, 6900, 8100, 12600, 17400}) {
        const auto run = test::CalibrationRun::upTo(stopMs);
        softkeyer::KeyerState state;
        test::ScriptedRandom random;
        softkeyer::SoftKeyer soft(state, random);
        std::vector<softkeyer::SoundingEvent> placed;
        soft.onSounding([&placed](const softkeyer::SoundingEvent& e) { placed.push_back(e); });
        std::vector<float> audio;
        const auto renderTo = [&](double ms) {
            const auto target = static_cast<std::size_t>(ms * softkeyer::sampleRate / 1000.0);
            const std::size_t from = audio.size();
            if (target <= from)
                return;
            audio.resize(target);
            soft.render(audio.data() + from, target - from);
        };
        for (const auto& c : run.commands) {
            renderTo(c.ms);
            soft.feed(c.command);
        }
        renderTo(stopMs + 5000.0);

        std::optional<double> heard;
        int startedAfterStop = 0;
        for (const auto& e : placed) {
            float peak = 0;
            for (auto i = e.down; i < e.up && i < static_cast<std::int64_t>(audio.size()); ++i)
                peak = std::max(peak, std::abs(audio[static_cast<std::size_t>(i)]));
            if (peak < 1e-4f)
                continue;   // dropped before it began
            if (e.startMs() < stopMs)
                heard = peak / softkeyer::SoftKeyer::fullScale * 255.0;
            else
                ++startedAfterStop;
        }
        EXPECT_EQ(state.top(), run.lastLevelSent()) << stopMs;
        EXPECT_EQ(run.shownLevel, state.top()) << stopMs;
        if (heard) {
            EXPECT_NEAR(*heard, state.top(), 1.0) << stopMs;
        }
        EXPECT_EQ(startedAfterStop, 0) << stopMs;
    }
}

} // namespace
} // namespace zpt::morse
