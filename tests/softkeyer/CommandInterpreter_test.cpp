#include "softkeyer/CommandInterpreter.h"

#include <random>

#include <gtest/gtest.h>

namespace zpt::softkeyer {
namespace {

using Frames = std::vector<KeyerFrame>;

const std::string session = "\r<M,CQ TEST K1ZZ,600,25,200,><D,K1ABC,BOB,123,650,30,150,><C,><X,K1ABC,>"
                            "<N,><R,><A,><S,><V,250,><U,10,>";

const Frames sessionFrames = {
    {'M', {"CQ TEST K1ZZ", "600", "25", "200"}},
    {'D', {"K1ABC", "BOB", "123", "650", "30", "150"}},
    {'C', {}},
    {'X', {"K1ABC"}},
    {'N', {}},
    {'R', {}},
    {'A', {}},
    {'S', {}},
    {'V', {"250"}},
    {'U', {"10"}},
};

TEST(CommandInterpreter, readsEveryCommandOfTheLanguage)
{
    CommandInterpreter interpreter;
    EXPECT_EQ(interpreter.feed(session), sessionFrames);
}

TEST(CommandInterpreter, framesSplitAtAnyByteComeOutWhole)
{
    for (std::size_t cut = 0; cut <= session.size(); ++cut) {
        CommandInterpreter interpreter;
        Frames got = interpreter.feed(std::string_view(session).substr(0, cut));
        const Frames rest = interpreter.feed(std::string_view(session).substr(cut));
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, sessionFrames) << "cut at " << cut;
    }
}

TEST(CommandInterpreter, bytesOneByOneComeOutWhole)
{
    CommandInterpreter interpreter;
    Frames got;
    for (char c : session) {
        const Frames some = interpreter.feed(std::string_view(&c, 1));
        got.insert(got.end(), some.begin(), some.end());
    }
    EXPECT_EQ(got, sessionFrames);
}

TEST(CommandInterpreter, skipsWhatIsNotAFrame)
{
    struct Case {
        const char* bytes;
        Frames frames;
    };
    const Case cases[] = {
        {"hello\r\n<C,>", {{'C', {}}}},
        {"<C,>>>,,garbage<N,>", {{'C', {}}, {'N', {}}}},
        {"<>", {}},                                   // no letter
        {"<C>", {}},                                  // no comma after the letter
        {"<CX,>", {}},                                // two letters
        {"<,>", {}},
        {">C,<R,>", {{'R', {}}}},
    };
    for (const Case& c : cases) {
        CommandInterpreter interpreter;
        EXPECT_EQ(interpreter.feed(c.bytes), c.frames) << c.bytes;
    }
}

TEST(CommandInterpreter, zeroAndHighBytesAreSkippedLikeAnyOther)
{
    CommandInterpreter interpreter;
    const char raw[] = "\0\xff<A,>\x80\0<C,>";
    const std::string bytes(raw, sizeof raw - 1);
    EXPECT_EQ(interpreter.feed(bytes), (Frames{{'A', {}}, {'C', {}}}));
}

TEST(CommandInterpreter, aFrameWithoutItsCloseIsDroppedAtTheNextOpen)
{
    CommandInterpreter interpreter;
    // The trainer cuts an over-long message at its limit, losing ",>".
    EXPECT_EQ(interpreter.feed("<M,A VERY LONG TEXT THAT WAS CU"), Frames{});
    EXPECT_EQ(interpreter.feed("<C,>"), (Frames{{'C', {}}}));
}

TEST(CommandInterpreter, aMissingLastCommaStillCountsTheLastField)
{
    CommandInterpreter interpreter;
    EXPECT_EQ(interpreter.feed("<V,200>"), (Frames{{'V', {"200"}}}));
}

TEST(CommandInterpreter, emptyAndExtraFieldsAreKept)
{
    CommandInterpreter interpreter;
    EXPECT_EQ(interpreter.feed("<M,,600,20,100,><M,HI, THERE,600,20,100,>"),
              (Frames{{'M', {"", "600", "20", "100"}}, {'M', {"HI", " THERE", "600", "20", "100"}}}));
}

TEST(CommandInterpreter, anOverlongFrameIsSkippedUpToTheNextOpen)
{
    CommandInterpreter interpreter;
    const std::string noise(CommandInterpreter::frameLimit + 10, 'E');
    EXPECT_EQ(interpreter.feed("<M," + noise + ",600,20,100,>"), Frames{});
    EXPECT_EQ(interpreter.feed("<C,>"), (Frames{{'C', {}}}));
}

TEST(CommandInterpreter, survivesRandomBytesAndThenReadsACommand)
{
    std::mt19937 engine(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> angle(0, 9);
    CommandInterpreter interpreter;
    std::string noise;
    for (int i = 0; i < 200'000; ++i) {
        // Plenty of brackets and commas, so half frames of every shape occur.
        const int pick = angle(engine);
        noise.push_back(pick == 0 ? '<' : pick == 1 ? '>' : pick == 2 ? ',' : static_cast<char>(byte(engine)));
    }
    for (std::size_t at = 0; at < noise.size(); at += 97) {
        for (const KeyerFrame& f : interpreter.feed(std::string_view(noise).substr(at, 97)))
            EXPECT_LE(f.fields.size(), CommandInterpreter::frameLimit);
    }
    EXPECT_EQ(interpreter.feed("<C,>"), (Frames{{'C', {}}}));
}

} // namespace
} // namespace zpt::softkeyer
