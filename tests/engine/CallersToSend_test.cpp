/*
 * Tests for drawing callers from the pool file, storing them in the restart file and turning them
 * into caller messages at the operator's pitch. Each fixture test gets its own temporary folder, a
 * path catalogue rooted there, a fresh main state and faked prompts, dialogs and random source.
 * Drawing reads the pool named by the catalogue, writes the drawn lines to the restart file and
 * fills both the callers and the messages. Loading and import tests check the same state from the
 * other side: a restart file read back, and an import that replaces the pool.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "engine/CallersToSend.h"
#include "core/Random.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

// A well-formed pool line whose call and number carry the index, e.g. 7 gives
// "<D,K7AB,NAME,7,-20,25,127,>". The modulo keeps the number field at five digits or fewer for
// large indexes.
std::string poolLine(int index)
{
    return "<D,K" + std::to_string(index) + "AB,NAME,"  + std::to_string(index % 100000) + ",-20,25,127,>";
}

std::vector<std::string> numberedPool(int size)
{
    std::vector<std::string> lines;
    for (int i = 0; i < size; ++i)
        lines.push_back(poolLine(i));
    return lines;
}

// A program folder with its catalogue, the main window state and the faked seams.
struct CallersFixture : ::testing::Test {
    test::TempFolder folder;
    PathCatalogue paths{folder.path()};
    MainState state;
    test::FakeWorld world;

    void writePool(const std::vector<std::string>& lines)
    {
        writeLines(paths[PathEntry::CallersSourceData], lines);
    }
    // Both overloads go through the fixture's fake prompts; the one-argument form uses the fake
    // world's random source, and the other lets a test pass a seeded generator.
    bool draw(int count, Random& random) { return drawCallers(state, paths, count, world.prompts, random); }
    bool draw(int count) { return draw(count, world.random); }
    std::vector<std::string> storedCallers() const { return readLines(paths[PathEntry::CallersToSendRestart]); }
};

TEST_F(CallersFixture, drawWithoutAPoolSaysSoAndChangesNothing)
{
    // A caller already in the state must survive a failed draw unchanged.
    state.callersToSend = {poolLine(1)};
    EXPECT_FALSE(draw(10));
    ASSERT_EQ(world.prompts.asked.size(), 1u);
    EXPECT_EQ(world.prompts.asked[0].text, "ERROR:File of callers has not been built - do an import");
    EXPECT_EQ(state.callersToSend, std::vector<std::string>{poolLine(1)});
    EXPECT_FALSE(fileExists(paths[PathEntry::CallersToSendRestart]));
}

TEST_F(CallersFixture, drawTakesTheRequestedCountWithoutRepeats)
{
    writePool(numberedPool(50));
    ASSERT_TRUE(draw(10));
    EXPECT_EQ(state.callersToSend.size(), 10u);
    const std::set<std::string> distinct(state.callersToSend.begin(), state.callersToSend.end());
    EXPECT_EQ(distinct.size(), 10u);
    EXPECT_EQ(storedCallers(), state.callersToSend);
}

TEST_F(CallersFixture, askingForMoreThanThePoolHoldsTakesEveryLineOnce)
{
    const auto pool = numberedPool(5);
    writePool(pool);
    // Asking for 100 from a pool of 5 takes each line once, not 100 lines with repeats.
    ASSERT_TRUE(draw(100));
    const std::set<std::string> drawn(state.callersToSend.begin(), state.callersToSend.end());
    EXPECT_EQ(state.callersToSend.size(), 5u);
    EXPECT_EQ(drawn, std::set<std::string>(pool.begin(), pool.end()));
}

TEST_F(CallersFixture, aPoolOfOneLineGivesThatCaller)
{
    writePool({poolLine(7)});
    ASSERT_TRUE(draw(30));
    EXPECT_EQ(state.callersToSend, std::vector<std::string>{poolLine(7)});
}

TEST_F(CallersFixture, seededDrawsReachTheFirstAndTheLastLine)
{
    const auto pool = numberedPool(20);
    writePool(pool);
    // A fixed seed keeps the run repeatable; up to 100 draws of two lines must between them hit
    // both ends of the pool.
    MersenneRandom random(20261215);
    bool first = false;
    bool last = false;
    for (int run = 0; run < 100 && !(first && last); ++run) {
        ASSERT_TRUE(draw(2, random));
        for (const auto& line : state.callersToSend) {
            first = first || line == pool.front();
            last = last || line == pool.back();
        }
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(last);
}

TEST_F(CallersFixture, linesBeyondTheOldRandomRangeCanBeDrawn)
{
    writePool(numberedPool(40000));
    MersenneRandom random(7);
    ASSERT_TRUE(draw(1000, random));
    int highest = 0;
    for (const auto& line : state.callersToSend)
        highest = std::max(highest, std::stoi(line.substr(4)));
    // A highest index above 32767 shows that lines past that bound can be drawn from a 40000-line
    // pool.
    EXPECT_GT(highest, 32767);
}

TEST_F(CallersFixture, onlyLinesWithTheClosingMarkAreTaken)
{
    // Nine characters, 95 Ns and the tail make 114 characters, so cut to 100 this line loses its
    // closing mark.
    const std::string tooLong = "<D,K1ABC," + std::string(95, 'N') + ",1,0,2,3,>";
    // Of these, only poolLine(3) is whole: the first has no ">", the second loses it, and the last
    // two have no frame.
    writePool({"<D,K1ABC,JOHN,1234,-20,25,127,", tooLong, poolLine(3), "", "just text"});
    ASSERT_TRUE(draw(10));
    EXPECT_EQ(state.callersToSend, std::vector<std::string>{poolLine(3)});
}

TEST_F(CallersFixture, aLongLineIsKeptAsReadWhenItsMarkSurvives)
{
    // The mark ends at character 31, so cutting the line to its first 100 characters keeps it and
    // the line is taken.
    const std::string line = "<D,K1ABC,JOHN,1234,-20,25,127,>" + std::string(100, ' ');
    writePool({line});
    ASSERT_TRUE(draw(1));
    EXPECT_EQ(state.callersToSend, std::vector<std::string>{line.substr(0, 100)});
}

TEST_F(CallersFixture, drawPreparesTheCallerMessagesWithTheOperatorPitch)
{
    state.profile.operatorPitch = "600";
    writePool({"<D,K1ABC,JOHN,1234,150,25,127,>"});
    ASSERT_TRUE(draw(1));
    // The message's pitch field is operator pitch plus the line's offset: 600 + 150 = 750.
    EXPECT_EQ(state.callerMessages, std::vector<std::string>{"<D,K1ABC,JOHN,1234,750,25,127,>"});
}

TEST_F(CallersFixture, aFileThatCannotBeWrittenLeavesTheCallersAsTheyWere)
{
    writePool(numberedPool(5));
    // A folder where the restart file should be makes the write fail.
    ASSERT_EQ(::mkdir(paths[PathEntry::CallersToSendRestart].c_str(), 0700), 0);
    state.callersToSend = {poolLine(99)};
    state.callerMessages = {"<D,OLD,>"};
    // The draw must throw before touching the state, so the old callers and messages stay as they
    // were.
    EXPECT_THROW(draw(3), FileError);
    EXPECT_EQ(state.callersToSend, std::vector<std::string>{poolLine(99)});
    EXPECT_EQ(state.callerMessages, std::vector<std::string>{"<D,OLD,>"});
}

TEST_F(CallersFixture, storedCallersComeBackInTheNextRun)
{
    state.profile.operatorPitch = "550";
    writePool(numberedPool(30));
    ASSERT_TRUE(draw(12));
    std::string expected;
    for (const auto& line : state.callersToSend)
        expected += line + "\r\n";
    // The restart file holds one drawn line per row, each ended by CR LF.
    EXPECT_EQ(folder.read("CallersToSendRestart.rst"), expected);

    MainState nextRun;
    nextRun.callersToSend = readLines(paths[PathEntry::CallersToSendRestart]);
    // Preparing messages from the read-back lines must rebuild exactly the messages the draw made.
    prepareCallerMessages(nextRun, "550");
    EXPECT_EQ(nextRun.callersToSend, state.callersToSend);
    EXPECT_EQ(nextRun.callerMessages, state.callerMessages);
}

TEST(CallerMessages, pitchIsTheOperatorPitchPlusTheOffsetWithin200To1000)
{
    // Each row is operator pitch, offset and expected pitch; results are clamped to 200..1000,
    // e.g. 600 + -399 = 201 but 600 + -400 = 200, and the int extremes still clamp to 1000 and
    // 200.
    const std::tuple<const char*, const char*, int> table[] = {
        {"600", "-450", 200}, {"600", "-400", 200}, {"600", "-399", 201}, {"600", "500", 1000},
        {"600", "400", 1000}, {"600", "150", 750},  {"600", "0", 600},    {"", "-50", 200},
        {"700", "2147483647", 1000}, {"400", "-2147483648", 200}};
    for (auto [operatorPitch, offset, pitch] : table) {
        MainState state;
        state.callersToSend = {std::string("<D,K1ABC,JOHN,1234,") + offset + ",25,127,>"};
        prepareCallerMessages(state, operatorPitch);
        ASSERT_EQ(state.callerMessages.size(), 1u);
        EXPECT_EQ(state.callerMessages[0], "<D,K1ABC,JOHN,1234," + std::to_string(pitch) + ",25,127,>")
            << operatorPitch << " + " << offset;
    }
}

TEST(CallerMessages, aLineThatGivesNoCallerGivesNoMessage)
{
    MainState state;
    // The first line has an empty name field and yields no message; the second gives 600 + 20 =
    // 620.
    state.callersToSend = {"<D,K1ABC,,1234,-20,25,127,>", "<D,W2XYZ,5NN,100,20,30,200,>"};
    prepareCallerMessages(state, "600");
    EXPECT_EQ(state.callerMessages, std::vector<std::string>{"<D,W2XYZ,5NN,100,620,30,200,>"});
}

TEST(CallerMessages, theCommandIsAlwaysACallerCommandWithItsFrame)
{
    MainState state;
    // A hand-edited pool: another command letter, a ">" inside a name, junk after the level.
    state.callersToSend = {"<X,K1ABC,JO>HN,1234,-20,25,127,>JUNK"};
    prepareCallerMessages(state, "600");
    EXPECT_EQ(state.callerMessages, std::vector<std::string>{"<D,K1ABC,JO HN,1234,580,25,127,>"});
}

TEST(CallerMessages, reversingTwiceRestoresTheOrder)
{
    MainState state;
    state.callerMessages = {"<D,A,>", "<D,B,>", "<D,C,>"};
    reverseCallerMessages(state);
    EXPECT_EQ(state.callerMessages, (std::vector<std::string>{"<D,C,>", "<D,B,>", "<D,A,>"}));
    reverseCallerMessages(state);
    EXPECT_EQ(state.callerMessages, (std::vector<std::string>{"<D,A,>", "<D,B,>", "<D,C,>"}));
}

TEST_F(CallersFixture, anOperatorWithANewPitchGetsNewCallerPitchesAndTheSameCallers)
{
    state.callersToSend = {"<D,K1ABC,JOHN,1234,-20,25,127,>"};
    folder.write("CallersToSendRestart.rst", "<D,K1ABC,JOHN,1234,-20,25,127,>\r\n");
    folder.write("UserRestart.rst", "USERPITCH=700\r\n");
    // The pitch comes from the user restart file (700), so the message gets 700 + -20 = 680, while
    // the stored callers and their file stay as they were.
    loadOperatorAndCallers(state, paths);
    EXPECT_EQ(state.profile.operatorPitch, "700");
    EXPECT_EQ(state.callerMessages, std::vector<std::string>{"<D,K1ABC,JOHN,1234,680,25,127,>"});
    EXPECT_EQ(state.callersToSend, std::vector<std::string>{"<D,K1ABC,JOHN,1234,-20,25,127,>"});
    EXPECT_EQ(folder.read("CallersToSendRestart.rst"), "<D,K1ABC,JOHN,1234,-20,25,127,>\r\n");
}

TEST_F(CallersFixture, aCancelledImportChangesNothing)
{
    writePool(numberedPool(5));
    state.contestChanged = true;
    state.callersToSend = {poolLine(99)};
    const std::string poolBefore = paths[PathEntry::CallersSourceData];
    // The fake dialogs are left with no import result here, and the test takes that as a cancelled
    // import: the call returns false and the pool path, callers, changed flag and restart file
    // stay untouched.
    EXPECT_FALSE(buildCallersToSend(state, paths, world.dialogs, world.prompts, world.random));
    EXPECT_EQ(world.dialogs.opened, std::vector<std::string>{"ImportMembers"});
    EXPECT_EQ(paths[PathEntry::CallersSourceData], poolBefore);
    EXPECT_EQ(state.callersToSend, std::vector<std::string>{poolLine(99)});
    EXPECT_TRUE(state.contestChanged);
    EXPECT_FALSE(fileExists(paths[PathEntry::CallersToSendRestart]));
}

TEST_F(CallersFixture, anImportTakenIntoUseBecomesThePoolAndIsDrawnFrom)
{
    const std::string chosen = folder.file("MyPool.txt");
    writeLines(chosen, numberedPool(8));
    // NUM_CALLERS in the import restart file sets how many callers are drawn: 5 of the 8 lines.
    folder.write("ImportMembersRestart.rst", "MEMBERS_SOURCE=members.csv\r\nNUM_CALLERS=5\r\n");
    world.dialogs.importResult = chosen;
    state.contestChanged = true;
    state.profile.operatorPitch = "600";

    EXPECT_TRUE(buildCallersToSend(state, paths, world.dialogs, world.prompts, world.random));
    EXPECT_EQ(paths[PathEntry::CallersSourceData], chosen);
    // The pool size counts every line of the chosen file, not just the drawn ones.
    EXPECT_EQ(state.poolSize, 8);
    EXPECT_EQ(state.callersToSend.size(), 5u);
    EXPECT_EQ(state.callerMessages.size(), 5u);
    EXPECT_EQ(storedCallers(), state.callersToSend);
    // A finished import clears the changed-contest flag.
    EXPECT_FALSE(state.contestChanged);
}

} // namespace
} // namespace zpt
