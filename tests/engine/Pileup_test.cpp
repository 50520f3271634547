/*
 * Tests how the QSO flow drives a pileup of several callers. A scripted sequence of keys and typed
 * entries must produce an exact list of keyer commands and logged QSOs. Each PileupRow is run on a
 * fresh PileupWorld, whose fake random source, keyer sequencer and view stand in for the trainer's
 * surroundings. Steps either press a key with the entry set, re-script every random draw, or hold
 * and release the keyer's pauses. The review lines in the session log are reduced to the copied
 * call and the points for comparison.
 */
#include "engine/Pileup.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/TrainerFixture.h"
#include "core/Utility.h"
#include "engine/QsoFlow.h"

namespace zpt {
namespace {

using Strings = std::vector<std::string>;

// Type reruns the entry-edited handling without a key, and Hold and Release touch only the
// sequencer.
enum class Key { F1, F2, F3, F5, Enter, Type, Hold, Release };

// One thing the user does: the entry as typed, then the key; or, with draws
// set, every random draw from here on at its lowest (0) or highest (9999).
struct Step {
    Key key;
    std::string entry;
    // Negative means the step is a key; zero or more makes run re-script the random draws and do
    // nothing else.
    int draws = -1;
};

Step press(Key key, std::string entry = {}) { return {key, std::move(entry)}; }
Step type(std::string entry) { return {Key::Type, std::move(entry)}; }
// Lowest draws: pauses of 0.1 s, each call sent once, patience of two calls, no
// dupe. Highest: pauses of 1.5 s, calls sent twice, patience of five, a dupe
// whenever a worked station can come back.
Step drawsAt(int value) { return {Key::Type, {}, value}; }
// The keyer's pauses held from here on, so the keys pressed meanwhile wait in
// the queue; then every pause ends and the queued keys run.
Step pausesHeld() { return {Key::Hold, {}}; }
// A release also sets holding to false before finishing, so later pauses end at once again.
Step pausesEnd() { return {Key::Release, {}}; }

struct PileupRow {
    const char* what;
    int callersAtOnce;
    std::vector<Step> steps;
    // Commands start after startSession, and the expected lists begin at the first F1.
    Strings commands;   // everything sent after the session started
    Strings logged;     // copied call and points of each QSO review line
};

// The commands the table expects for a CQ and for each caller's full exchange.
const std::string cq = "<M,CQ,>";
const std::string k1abc = "<D,K1ABC,BOB,12,600,25,200,>";
const std::string w2xyz = "<D,W2XYZ,ANN,7,700,28,180,>";
const std::string g3aaa = "<D,G3AAA,TOM,99,500,22,160,>";
const std::string n4bbb = "<D,N4BBB,SUE,3,650,30,120,>";
// With the lowest draws a CQ clears the pileup, loads three slots and makes each slot call once
// with a 100 pause.
const std::string up3[] = {cq, "<Q,>", "<P,1,K1ABC,BOB,12,600,25,200,>", "<P,2,W2XYZ,ANN,7,700,28,180,>",
                           "<P,3,G3AAA,TOM,99,500,22,160,>", "<K,1,100,1,>", "<K,2,100,1,>", "<K,3,100,1,>"};

// The three-caller opening followed by the row's own commands.
Strings cqWithThree(Strings more)
{
    Strings all(std::begin(up3), std::end(up3));
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// In the "one letter off" row, W2XY is close enough to W2XYZ to work that caller. The log keeps
// the copy, which scores 2 because the call is wrong.
const PileupRow pileupRows[] = {
    {"a CQ brings three callers, each loaded and calling", 3, {press(Key::F1)}, cqWithThree({}), {}},
    {"a full call gets that caller's exchange, the others stop; after TU the tail-enders call with a newcomer",
     3,
     {press(Key::F1), press(Key::Enter, "W2XYZ"), press(Key::Enter, "W2XYZ ANN 7")},
     cqWithThree({"<Q,>", w2xyz, "<M,W2XYZ 5NN,>", "<X,W2XYZ,>", "<M,TU,>", "<Q,>",
                  "<P,2,N4BBB,SUE,3,650,30,120,>", "<K,1,100,1,>", "<K,3,100,1,>", "<K,2,100,1,>"}),
     {"W2XYZ 3"}},
    {"F2 works the caller as Enter does", 3, {press(Key::F1), press(Key::F2, "g3aaa")},
     cqWithThree({"<Q,>", g3aaa, "<M,g3aaa 5NN,>", "<X,g3aaa,>"}), {}},
    {"a call one letter off gets the caller it fits, who corrects it; the log keeps the copy", 3,
     {press(Key::F1), press(Key::Enter, "W2XY"), press(Key::Enter, "W2XY ANN 7")},
     cqWithThree({"<Q,>", w2xyz, "<M,W2XY 5NN,>", "<X,W2XY,>", "<M,TU,>", "<Q,>",
                  "<P,2,N4BBB,SUE,3,650,30,120,>", "<K,1,100,1,>", "<K,3,100,1,>", "<K,2,100,1,>"}),
     {"W2XY 2"}},
    {"a call two letters off fits nobody: the exchange goes out and everybody calls again", 3,
     {press(Key::F1), press(Key::Enter, "W2XAA")},
     cqWithThree({"<M,W2XAA 5NN,>", "<K,1,100,1,>", "<K,2,100,1,>", "<K,3,100,1,>"}), {}},
    {"a part with ? and Enter: only the callers holding it call again", 3, {press(Key::F1), press(Key::Enter, "2XY?")},
     cqWithThree({"<M,CL?,>", "<K,2,100,1,>"}), {}},
    {"a part with ? and F5, a ? inside standing for any letter", 3, {press(Key::F1), press(Key::F5, "G?A?")},
     cqWithThree({"<M,CL?,>", "<K,3,100,1,>"}), {}},
    {"a part without ? and F5", 3, {press(Key::F1), press(Key::F5, "k1")}, cqWithThree({"<M,CL?,>", "<K,1,100,1,>"}),
     {}},
    {"a part nobody holds: the question goes out and nobody calls", 3, {press(Key::F1), press(Key::Enter, "ZZ?")},
     cqWithThree({"<M,CL?,>"}), {}},
    {"? alone: everybody calls again", 3, {press(Key::F1), press(Key::Enter, "?")},
     cqWithThree({"<M,CL?,>", "<K,1,100,1,>", "<K,2,100,1,>", "<K,3,100,1,>"}), {}},
    {"F5 with nothing typed: everybody calls again", 3, {press(Key::F1), press(Key::F5)},
     cqWithThree({"<M,CL?,>", "<K,1,100,1,>", "<K,2,100,1,>", "<K,3,100,1,>"}), {}},
    {"F5 waiting behind a request asks what was typed at its press, not the letters typed after it", 3,
     {drawsAt(9999), press(Key::F1), pausesHeld(), press(Key::F5), press(Key::F5), type("K1"), pausesEnd()},
     {cq, "<Q,>", "<P,1,K1ABC,BOB,12,600,25,200,>", "<P,2,W2XYZ,ANN,7,700,28,180,>",
      "<P,3,G3AAA,TOM,99,500,22,160,>", "<K,1,1500,2,>", "<K,2,1500,2,>", "<K,3,1500,2,>", "<M,CL?,>",
      "<K,1,1500,2,>", "<K,2,1500,2,>", "<K,3,1500,2,>", "<M,CL?,>", "<K,1,1500,2,>", "<K,2,1500,2,>",
      "<K,3,1500,2,>"},
     {}},
    {"a second CQ: the same callers call again, nobody new loaded", 3, {press(Key::F1), press(Key::F1)},
     cqWithThree({cq, "<Q,>", "<K,1,100,1,>", "<K,2,100,1,>", "<K,3,100,1,>"}), {}},
    {"patience: after two calls each caller leaves, and the next CQ brings new ones", 2,
     {press(Key::F1), press(Key::F5), press(Key::F5), press(Key::F1)},
     {cq, "<Q,>", "<P,1,K1ABC,BOB,12,600,25,200,>", "<P,2,W2XYZ,ANN,7,700,28,180,>", "<K,1,100,1,>", "<K,2,100,1,>",
      "<M,CL?,>", "<K,1,100,1,>", "<K,2,100,1,>", "<M,CL?,>", cq, "<Q,>", "<P,1,G3AAA,TOM,99,500,22,160,>",
      "<P,2,N4BBB,SUE,3,650,30,120,>", "<K,1,100,1,>", "<K,2,100,1,>"},
     {}},
    {"logged without the exchange first: judged against the caller the call fits", 3,
     {press(Key::F1), press(Key::Enter, "G3AAA TOM 99")},
     cqWithThree({"<M,TU,>", "<Q,>", "<P,3,N4BBB,SUE,3,650,30,120,>", "<K,1,100,1,>", "<K,2,100,1,>",
                  "<K,3,100,1,>"}),
     {"G3AAA 3"}},
    {"a worked station calls again: logged once more, it scores nothing", 2,
     {press(Key::F1), press(Key::Enter, "K1ABC"), press(Key::Enter, "K1ABC BOB 12"), drawsAt(9999), press(Key::F1),
      press(Key::Enter, "K1ABC"), press(Key::Enter, "K1ABC BOB 12")},
     {cq, "<Q,>", "<P,1,K1ABC,BOB,12,600,25,200,>", "<P,2,W2XYZ,ANN,7,700,28,180,>", "<K,1,100,1,>", "<K,2,100,1,>",
      "<Q,>", k1abc, "<M,K1ABC 5NN,>", "<X,K1ABC,>", "<M,TU,>", "<Q,>", "<P,1,G3AAA,TOM,99,500,22,160,>",
      "<K,2,100,1,>", "<K,1,100,1,>",
      // W2XYZ has called twice and leaves; K1ABC comes back into its slot.
      cq, "<Q,>", "<P,2,K1ABC,BOB,12,600,25,200,>", "<K,1,1500,2,>", "<K,2,1500,2,>", "<Q,>", k1abc,
      "<M,K1ABC 5NN,>", "<X,K1ABC,>", "<M,TU,>", "<Q,>",
      // G3AAA has called its two times; K1ABC, just logged, does not call straight back.
      "<P,1,N4BBB,SUE,3,650,30,120,>", "<P,2,VE5CC,MAX,44,550,26,140,>", "<K,1,1500,2,>", "<K,2,1500,2,>"},
     {"K1ABC 3", "K1ABC 0"}},
};

// A trainer of its own for each row: a session from the start, nothing logged.
struct PileupWorld : test::TrainerFixture {
    // These are appended to callerMessages. The table expects them to be loaded as the fourth and
    // fifth callers.
    PileupWorld()
    {
        trainer.state().callerMessages.push_back(n4bbb);
        trainer.state().callerMessages.push_back("<D,VE5CC,MAX,44,550,26,140,>");
    }

    void run(const Step& step)
    {
        if (step.draws >= 0) {
            // 200 draws are enough for any row, and every one takes the same value.
            world.random.script = std::deque<int>(200, step.draws);
            return;
        }
        if (step.key == Key::Hold || step.key == Key::Release) {
            // Finishing right after setting holding runs whatever keys the sequencer had queued
            // when the pauses end.
            world.sequencer.holding = step.key == Key::Hold;
            world.sequencer.finish();
            return;
        }
        // The entry is set before every key, so each handler reads the text typed for that step.
        world.view.setEntryText(step.entry);
        QsoFlow& flow = trainer.flow();
        switch (step.key) {
        case Key::F1: flow.keyF1(); break;
        case Key::F2: flow.keyF2(); break;
        case Key::F3: flow.keyF3(); break;
        case Key::F5: flow.keyF5(); break;
        case Key::Enter: flow.keyEnter(); break;
        case Key::Type: flow.entryEdited(); break;
        case Key::Hold:
        case Key::Release: break;
        }
    }

    // The copied call and the points of each QSO review line in the session log.
    Strings logged() const
    {
        Strings out;
        for (const std::string& line : trainer.state().sessionLog) {
            // Only review lines start with a date (dashes at 4 and 7, a blank at 15) and reach the
            // points at column 90. The call is trimmed from its 13 characters at 16.
            if (line.size() > 90 && line[4] == '-' && line[7] == '-' && line[15] == ' ')
                out.push_back(trimmedText(line.substr(16, 13)) + " " + line.substr(90, 1));
        }
        return out;
    }

    // Test declares TestBody pure virtual, so it must be defined here for the loop below to build
    // this fixture directly.
    void TestBody() override {}
};

using PileupTest = PileupWorld;

TEST(PileupFlow, eachKeySendsItsCommandsAndLogsAsTheTableSays)
{
    for (const PileupRow& row : pileupRows) {
        SCOPED_TRACE(row.what);
        // A new world for each row keeps callers, the log and queued commands from leaking between
        // rows.
        PileupWorld w;
        w.trainer.state().callersAtOnce = row.callersAtOnce;
        w.world.random.script = std::deque<int>(200, 0);
        w.startSession(10);
        for (const Step& step : row.steps)
            w.run(step);
        EXPECT_EQ(w.commands(), row.commands);
        EXPECT_EQ(w.logged(), row.logged);
    }
}

// The dupe mark follows the call found in the entry at each edit, ignoring case. "k1abc/p" is a
// different call, so it shows no mark.
TEST_F(PileupTest, theEntryShowsDupeWhileTheTypedCallIsInTheLog)
{
    trainer.state().callersAtOnce = 2;
    world.random.script = std::deque<int>(200, 0);
    startSession(10);
    run(press(Key::F1));
    run(press(Key::Enter, "K1ABC"));
    run(press(Key::Enter, "K1ABC BOB 12"));
    EXPECT_FALSE(world.view.dupeMark);
    run(type("k1abc"));
    EXPECT_TRUE(world.view.dupeMark);
    run(type("k1abc/p"));
    EXPECT_FALSE(world.view.dupeMark);
    run(type("BOB K1ABC"));
    EXPECT_TRUE(world.view.dupeMark);
    run(press(Key::Enter, "K1ABC BOB 12"));   // logging clears the mark with the entry
    EXPECT_FALSE(world.view.dupeMark);
}

// With one caller at once, no P, K or Q command may appear among the commands.
TEST_F(PileupTest, withOneCallerAtOnceNoPileupCommandIsSentAndNoDupeShown)
{
    startSession(10);
    run(press(Key::F1));
    run(press(Key::Enter, "K1ABC"));
    run(press(Key::Enter, "K1ABC BOB 12"));
    run(press(Key::F1));
    run(press(Key::Enter, "?"));
    run(type("K1ABC"));
    EXPECT_FALSE(world.view.dupeMark);
    for (const std::string& command : commands())
        EXPECT_EQ(std::string("PKQ").find(command.at(1)), std::string::npos) << command;
}

// With 5 seconds left, F1 sends only the CQ and loads no caller.
TEST_F(PileupTest, noCallersComeWithFiveSecondsOrLessLeft)
{
    trainer.state().callersAtOnce = 3;
    startSession(10);
    trainer.state().remainingSeconds = 5;
    run(press(Key::F1));
    EXPECT_EQ(commands(), Strings{cq});
}

TEST(PileupParts, aQuestionIsTheLastWordBeforeItsQuestionMark)
{
    struct Case {
        const char* entry;
        std::optional<std::string> part;
    };
    // The part is the last word ending in "?", minus that final mark. A "?" alone gives an empty
    // part, an entry without "?" gives none, and an inner "?" stays.
    const Case cases[] = {{"5ZD?", "5ZD"}, {"K5? ", "K5"}, {"?", ""}, {"BOB K5?", "K5"}, {"K5", std::nullopt},
                          {"", std::nullopt}, {"K?5?", "K?5"}};
    for (const Case& c : cases)
        EXPECT_EQ(partialCallAsked(c.entry), c.part) << c.entry;

    // Matching ignores case, a "?" stands for any one character, and an empty part matches every
    // call.
    EXPECT_TRUE(callMatchesPart("DL5ZDA", "5zd"));
    EXPECT_TRUE(callMatchesPart("K5XY", "K?X"));
    EXPECT_TRUE(callMatchesPart("K5XY", ""));
    EXPECT_FALSE(callMatchesPart("K5XY", "5XYZ"));
    EXPECT_FALSE(callMatchesPart("K5XY", "K5Y"));
}

} // namespace
} // namespace zpt
