/*
 * Tests the software keyer and its stored settings. Commands arrive as text frames, each a letter
 * then comma-ended fields inside angle brackets. Each transmission the keyer places is reported
 * through onSounding with its text, pitch, speed, level and the half-amplitude sample positions
 * where it goes down and up. The keyer's time moves on only when samples are rendered, so the
 * tests control timing exactly, and ScriptedRandom supplies the caller pauses. KeyerState holds
 * the top and bottom levels and the edge length, stores them in a file, and maps a command level
 * to an amplitude.
 */
#include "softkeyer/SoftKeyer.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/KeyerCommand.h"

namespace zpt::softkeyer {
namespace {

// A keyer with no levels file, scripted caller pauses and a record of every
// transmission it placed.
class SoftKeyerTest : public ::testing::Test {
protected:
    SoftKeyerTest()
    {
        // Every transmission placed is recorded in order for the checks.
        keyer.onSounding([this](const SoundingEvent& e) { sounded.push_back(e); });
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& e : sounded)
            out.push_back(e.text);
        return out;
    }

    // Lets the keyer's time run on by the given milliseconds.
    void play(int ms)
    {
        // For example, play(500) at 48 kHz renders 24000 samples and moves the keyer that far on.
        std::vector<float> buffer(static_cast<std::size_t>(ms) * sampleRate / 1000);
        keyer.render(buffer.data(), buffer.size());
    }

    // The conversion truncates, so samples(2.5) is 120 at 48 kHz.
    static std::int64_t samples(double ms) { return static_cast<std::int64_t>(ms * sampleRate / 1000.0); }

    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer{state, random};
    std::vector<SoundingEvent> sounded;
};

TEST_F(SoftKeyerTest, callerAnswersEachRequestAsTheTableSays)
{
    struct Case {
        const char* commands;
        std::vector<std::string> texts;
    };
    // The caller frame carries call, name, number, pitch, wpm and level, as the pitch, speed and
    // level test confirms.
    const std::string club = "<D,K1ABC,BOB,123,650,30,150,>";
    const Case cases[] = {
        {"<C,>", {"K1ABC"}},
        {"<X,K1ABC,>", {"BOB 123"}},
        {"<X,k1abc,>", {"BOB 123"}},             // letter case ignored
        {"<X,K1ABD,>", {"K1ABC BOB 123"}},       // wrong copy: call first
        {"<X,K1AB,>", {"K1ABC BOB 123"}},
        {"<X,,>", {"K1ABC BOB 123"}},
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
    };
    // Each case uses a new keyer, state and random, so the caller and its last transmission cannot
    // carry from one case into the next.
    for (const Case& c : cases) {
        KeyerState fresh;
        test::ScriptedRandom r;
        SoftKeyer k(fresh, r);
        std::vector<std::string> got;
        k.onSounding([&got](const SoundingEvent& e) { got.push_back(e.text); });
        k.feed(club + c.commands);
        EXPECT_EQ(got, c.texts) << c.commands;
    }
}

TEST_F(SoftKeyerTest, arrlCallerSendsReportAndPowerAndItsCallWhenMiscopied)
{
    // A correct copy, whatever its letter case, gets the report and power. A wrong one gets the
    // call in front of them.
    keyer.feed("<D,DL1XYZ,5NN,KW,650,30,150,><X,dl1xyz,><X,DL1XZ,>");
    EXPECT_EQ(texts(), (std::vector<std::string>{"5NN KW", "DL1XYZ 5NN KW"}));
}

TEST_F(SoftKeyerTest, withoutACallerTheCallerCommandsSoundNothing)
{
    // No D frame was fed, so there is no caller to answer.
    keyer.feed("<C,><X,K1ABC,><N,><R,><A,><S,>");
    EXPECT_TRUE(sounded.empty());
}

TEST_F(SoftKeyerTest, callerSendsAtItsOwnPitchSpeedAndLevel)
{
    keyer.feed("<M,CQ,600,25,200,><D,K1ABC,BOB,123,650,30,150,><C,>");
    ASSERT_EQ(sounded.size(), 2u);
    EXPECT_EQ(sounded[0].pitch, 600);
    EXPECT_EQ(sounded[0].wpm, 25);
    EXPECT_EQ(sounded[0].level, 200);
    EXPECT_EQ(sounded[1].pitch, 650);
    EXPECT_EQ(sounded[1].wpm, 30);
    EXPECT_EQ(sounded[1].level, 150);
}

TEST_F(SoftKeyerTest, aNewCallerReplacesTheOldOneAndForgetsWhatItSent)
{
    // After a new caller, A has nothing of the new caller's to repeat, so only two texts sound.
    keyer.feed("<D,K1ABC,BOB,123,650,30,150,><C,><D,W9XY,ANN,7,500,20,100,><A,><C,>");
    EXPECT_EQ(texts(), (std::vector<std::string>{"K1ABC", "W9XY"}));
}

TEST_F(SoftKeyerTest, messageSoundsTheUsersTextAsItWasWritten)
{
    struct Case {
        const char* command;
        const char* sounded;   // empty: nothing
    };
    const Case cases[] = {
        {"<M,cq test,600,20,100,>", "CQ TEST"},
        {"<M,HI, THERE,600,20,100,>", "HI, THERE"},   // a comma in the text splits it on the line
        {"<M,  5NN   ON#,600,20,100,>", "5NN ON"},
        {"<M,,600,20,100,>", ""},
        {"<M,@#$,600,20,100,>", ""},
        {"<M,TEST,6x0,20,100,>", ""},                  // a damaged number
        {"<M,TEST,600,20,>", ""},                      // a field short
        {"<M,TEST,600,0,100,>", "TEST"},               // speeds are kept within reach
    };
    for (const Case& c : cases) {
        sounded.clear();
        keyer.feed(c.command);
        // An empty expected text means the frame must sound nothing.
        if (*c.sounded == 0)
            EXPECT_TRUE(sounded.empty()) << c.command;
        else
            EXPECT_EQ(texts(), std::vector<std::string>{c.sounded}) << c.command;
    }
}

TEST_F(SoftKeyerTest, numbersOutOfRangeAreBroughtIntoIt)
{
    // Above the range, values clamp to pitch 4000, 100 wpm and level 255; below it, to pitch 100
    // and 5 wpm.
    keyer.feed("<M,E,99999,999,999,><M,E,1,1,0,>");
    ASSERT_EQ(sounded.size(), 2u);
    EXPECT_EQ(sounded[0].pitch, 4000);
    EXPECT_EQ(sounded[0].wpm, 100);
    EXPECT_EQ(sounded[0].level, 255);
    EXPECT_EQ(sounded[1].pitch, 100);
    EXPECT_EQ(sounded[1].wpm, 5);
}

TEST_F(SoftKeyerTest, levelCommandsSetTheRange)
{
    keyer.feed("<V,200,><U,30,>");
    EXPECT_EQ(state.top(), 200);
    EXPECT_EQ(state.bottom(), 30);
    // 9999 clamps to 255, while the unreadable bottom is ignored and 30 kept.
    keyer.feed("<V,9999,><U,x,>");
    EXPECT_EQ(state.top(), 255);
    EXPECT_EQ(state.bottom(), 30);
}

TEST_F(SoftKeyerTest, transmissionsFollowOneAnotherInTheOrderTheyArrive)
{
    // The pauses are drawn in order: 150 ms for the first caller answer, 400 ms for the second.
    random.script = {150, 400};
    keyer.feed("<M,CQ TEST,600,25,200,><D,K1ABC,BOB,123,650,30,150,><C,>");
    play(500);   // the call command comes while the CQ still sounds
    keyer.feed("<X,K1ABC,>");
    ASSERT_EQ(sounded.size(), 3u);
    EXPECT_EQ(sounded[0].down, samples(2.5));   // half of the 5 ms rise
    // A caller begins 150 to 400 ms (as drawn) after the transmission before it.
    EXPECT_EQ(sounded[1].down - sounded[0].up, samples(150));
    EXPECT_EQ(sounded[2].down - sounded[1].up, samples(400));
}

TEST_F(SoftKeyerTest, callerNeverSoundsOverTheUsersMessage)
{
    random.script = {150};
    // The caller exists before the user's message; its answer is asked for 100 ms in, while the
    // message still sounds.
    keyer.feed("<D,K1ABC,BOB,123,650,30,150,><M,K1ABC 5NN 001,600,25,200,>");
    play(100);
    keyer.feed("<X,K1ABC,>");
    ASSERT_EQ(sounded.size(), 2u);
    // The answer goes after the whole message plus the drawn pause, not 150 ms after the request.
    EXPECT_GE(sounded[1].down, sounded[0].up + samples(150));
}

TEST_F(SoftKeyerTest, usersMessageAfterACallerKeepsAWordSpace)
{
    random.script = {200};
    // Here the user's message follows the caller's answer at once.
    keyer.feed("<D,K1ABC,BOB,123,650,30,150,><C,><M,K1ABC 5NN,600,20,200,>");
    ASSERT_EQ(sounded.size(), 2u);
    // Seven dits of 60 ms, from half fall to half rise.
    EXPECT_EQ(sounded[1].down - sounded[0].up, samples(420));
}

TEST_F(SoftKeyerTest, aCommandOnAnIdleKeyerSoundsAtOnce)
{
    random.script = {300};
    keyer.feed("<D,K1ABC,BOB,123,650,30,150,><C,>");
    // After 10 s of rendering, the caller's transmission is long over and the keyer is idle.
    play(10'000);
    keyer.feed("<N,>");
    ASSERT_EQ(sounded.size(), 2u);
    // The transmission starts at the current position plus half the 5 ms rise (120 samples), with
    // no pause added.
    EXPECT_EQ(sounded[1].down, keyer.position() + samples(2.5));
}

TEST_F(SoftKeyerTest, renderedSoundStaysWithinFullScale)
{
    keyer.feed("<V,255,><M,PARIS 5NN,1000,40,255,>");
    // Rendering exactly busyUntil samples plays everything placed, which must leave the keyer
    // idle.
    std::vector<float> buffer(static_cast<std::size_t>(keyer.busyUntil()));
    keyer.render(buffer.data(), buffer.size());
    float highest = 0;
    for (float v : buffer)
        highest = std::max(highest, std::abs(v));
    // With top 255 and level 255 the peak must reach fullScale.
    EXPECT_NEAR(highest, SoftKeyer::fullScale, 1e-3);
    EXPECT_TRUE(keyer.idle());
}

TEST_F(SoftKeyerTest, understandsEveryCommandTheTrainerComposes)
{
    // These frames are built with the trainer's own command builders, not written out by hand.
    keyer.feed(keyer::maximumLevelCommand(240) + keyer::minimumLevelCommand(12));
    keyer.feed(keyer::messageCommand("CQ TEST K1ZZ", "600", "25", keyer::levelFromPercent(80)));
    keyer.feed(keyer::callerCommand("K1ABC", "BOB", "123", 650, "30", "150") + keyer::callCommand());
    keyer.feed(keyer::messageCommand("K1ABC 5NN, 001", "600", "25", 200));
    keyer.feed(keyer::workedCallCommand("K1ABD") + keyer::nameRepeatCommand() + keyer::numberRepeatCommand() +
               keyer::againCommand() + keyer::sCommand());
    // A wrong worked call gives call, name and number. N and R send name and number twice. A
    // repeats the caller's last transmission, and S sounds nothing.
    EXPECT_EQ(texts(), (std::vector<std::string>{"CQ TEST K1ZZ", "K1ABC", "K1ABC 5NN 001", "K1ABC BOB 123",
                                                 "BOB BOB", "123 123", "123 123"}));
    // 80 percent of 255 is 204.
    EXPECT_EQ(sounded[0].level, 204);
    EXPECT_EQ(state.top(), 240);
    EXPECT_EQ(state.bottom(), 12);
}

TEST_F(SoftKeyerTest, survivesAnyMixOfCommandsAndFields)
{
    // A fixed seed makes the same 3000 frames every run.
    std::mt19937 engine(5);
    // The letters include some not used by the other tests and one in lower case.
    const std::string letters = "MDCXNRASVUZm";
    const std::vector<std::string> values = {"", "0", "7", "600", "99999999999", "-5", "K1ABC", "5NN", ",", "E E",
                                             std::string(300, 'O'), "\xff\x01"};
    // pick(n) draws uniformly from 0 to n - 1.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine); };
    std::vector<float> buffer(4800);
    std::vector<std::size_t> levelCommandAt;   // a level command drops what has not started
    for (int i = 0; i < 3000; ++i) {
        std::string frame = "<";
        frame.push_back(letters[pick(letters.size())]);
        frame.push_back(',');
        // Each frame gets from zero to eight fields.
        const std::size_t fields = pick(9);
        for (std::size_t f = 0; f < fields; ++f)
            frame += values[pick(values.size())] + ",";
        // This records the index the next placed transmission will take, so the order check skips
        // the pair that spans this level command.
        if (frame[1] == 'V' || frame[1] == 'U')
            levelCommandAt.push_back(sounded.size());
        keyer.feed(frame + ">");
        // Every 50th frame renders 100 ms at 48 kHz, so time moves on and queued transmissions
        // start while more frames arrive.
        if (i % 50 == 0)
            keyer.render(buffer.data(), buffer.size());
    }
    EXPECT_GE(state.top(), 0);
    EXPECT_LE(state.top(), 255);
    for (const auto& e : sounded) {
        EXPECT_LT(e.down, e.up);
        EXPECT_GE(e.pitch, 100);
        EXPECT_LE(e.pitch, 4000);
    }
    // Everything placed follows one after another, up to a level command.
    for (std::size_t i = 1; i < sounded.size(); ++i) {
        // Every other neighbouring pair must be strictly in order, with no overlap.
        if (std::find(levelCommandAt.begin(), levelCommandAt.end(), i) == levelCommandAt.end()) {
            EXPECT_GT(sounded[i].down, sounded[i - 1].up);
        }
    }
}

TEST(KeyerState, levelsAndEdgeSurviveARestart)
{
    test::TempFolder folder;
    const std::string path = folder.file(KeyerState::fileName);
    {
        // A state given a path starts at defaults 255, 0 and 5 ms; each setter reports whether the
        // store succeeded.
        KeyerState state(path);
        EXPECT_EQ(state.top(), 255);
        EXPECT_EQ(state.bottom(), 0);
        EXPECT_EQ(state.edgeMs(), 5);
        EXPECT_TRUE(state.setTop(180));
        EXPECT_TRUE(state.setBottom(20));
        EXPECT_TRUE(state.setEdgeMs(7));
    }
    KeyerState again(path);
    EXPECT_EQ(again.top(), 180);
    EXPECT_EQ(again.bottom(), 20);
    EXPECT_EQ(again.edgeMs(), 7);
    // The stored file is one KEY=value line per setting, each ending in CRLF.
    EXPECT_EQ(folder.read(KeyerState::fileName), "TOP_LEVEL=180\r\nBOTTOM_LEVEL=20\r\nEDGE_MS=7\r\n");
}

// The window and the command line may both run a keyer on the same file; a
// temporary name of their own each, flushed before the rename, keeps a store
// from failing on the other's leftover and leaves nothing behind.
TEST(KeyerState, storingNeedsNoFixedTemporaryNameAndLeavesNoTemporaryFile)
{
    test::TempFolder folder;
    const std::string path = folder.file(KeyerState::fileName);
    // The expected names include this folder, which is still present after the store.
    std::filesystem::create_directory(path + ".tmp");   // in the way of a fixed temporary name
    KeyerState state(path);
    EXPECT_TRUE(state.setTop(77));
    EXPECT_EQ(KeyerState(path).top(), 77);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{KeyerState::fileName, std::string(KeyerState::fileName) + ".tmp"}));
}

TEST(KeyerState, aDamagedFileLeavesTheDefaults)
{
    test::TempFolder folder;
    // In this file "abc" and -5 are rejected, 99 is clamped, and the garbage line and bytes are
    // ignored.
    folder.write(KeyerState::fileName, "TOP_LEVEL=abc\nBOTTOM_LEVEL=-5\nEDGE_MS=99\ngarbage\n\xff\xfe");
    KeyerState state(folder.file(KeyerState::fileName));
    EXPECT_EQ(state.top(), 255);
    EXPECT_EQ(state.bottom(), 0);
    EXPECT_EQ(state.edgeMs(), 8);   // clamped into 2..8
}

TEST(KeyerState, aFileThatCannotBeWrittenIsReportedAndTheLevelHeld)
{
    test::TempFolder folder;
    // The folder does not exist, so the store fails, but the level in memory still changes.
    KeyerState state(folder.file("missing-folder/") + KeyerState::fileName);
    EXPECT_FALSE(state.setTop(99));
    EXPECT_EQ(state.top(), 99);
}

TEST(KeyerState, levelIsPlacedLinearlyBetweenBottomAndTop)
{
    struct Case {
        int top, bottom, level;
        double amplitude;
    };
    // Amplitude is (bottom + level/255 × (top − bottom)) / 255. For example, 200, 50 and 102 give
    // (50 + 60) / 255 = 110/255. With top and bottom both 0, any level gives 0.
    const Case cases[] = {
        {255, 0, 255, 1.0},    {255, 0, 0, 0.0},        {255, 0, 51, 0.2},
        {200, 50, 255, 200 / 255.0}, {200, 50, 0, 50 / 255.0}, {200, 50, 102, 110 / 255.0},
        {0, 0, 200, 0.0},
    };
    for (const Case& c : cases) {
        KeyerState state;
        state.setTop(c.top);
        state.setBottom(c.bottom);
        EXPECT_NEAR(state.amplitudeFor(c.level), c.amplitude, 1e-12) << c.top << " " << c.bottom << " " << c.level;
    }
}

} // namespace
} // namespace zpt::softkeyer
