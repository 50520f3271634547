/*
 * Tests the Sequencer through FakeSequencer and FakeClock. An action runs at once up to its first
 * wait, and its later steps run as each wait ends. Actions arriving meanwhile queue and run in
 * order once the running sequence is over. The fixture sets holding so that waits stay pending
 * until elapse or finish ends them, whereas a default FakeSequencer runs them at once. Each noted
 * step is recorded as name@milliseconds since start, so the tests check both the order and the
 * fake time of every command.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/FakeSeams.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// A sequencer whose waits stay pending until the test ends them, and a log of
// what ran at which fake time.
struct SequencerFixture : ::testing::Test {
    test::FakeClock clock;
    test::FakeSequencer sequencer{&clock};
    DateTime start = clock.utcNow();
    Strings ran;

    // With holding set, waits stay pending until elapse or finish, so a test can look between
    // steps.
    SequencerFixture() { sequencer.holding = true; }

    Sequencer::Step note(std::string what)
    {
        // what is captured by value, because the step runs after note has returned.
        return [this, what] {
            // The clock difference is scaled by 86,400,000, the milliseconds in a day, and
            // rounded. A step 500 ms after start is therefore noted as "@500".
            const long at = std::lround((clock.utcNow() - start) * 86'400'000.0);
            ran.push_back(what + "@" + std::to_string(at));
        };
    }
    // An action that notes its start, waits, notes again.
    Sequencer::Step twoPart(const std::string& name, std::chrono::milliseconds pause)
    {
        // The first part runs inside the action. wait then schedules the second part, which runs
        // only after the pause has passed.
        return [this, name, pause] {
            note(name + "1")();
            sequencer.wait(pause);
            sequencer.then(note(name + "2"));
        };
    }
};

TEST_F(SequencerFixture, anActionRunsAtOnceUpToItsFirstWaitAndTheRestWhenTheWaitIsOver)
{
    sequencer.act(twoPart("a", 500ms));
    EXPECT_EQ(ran, Strings{"a1@0"});
    EXPECT_TRUE(sequencer.busy());
    // The outstanding wait is the 500 ms before a2.
    EXPECT_EQ(sequencer.pending(), 500ms);

    // Ending the one wait runs a2 and ends the sequence.
    sequencer.elapse();
    EXPECT_EQ(ran, (Strings{"a1@0", "a2@500"}));
    EXPECT_FALSE(sequencer.busy());
}

TEST_F(SequencerFixture, actionsArrivingDuringASequenceRunInTheirOrderOnceItHasEnded)
{
    sequencer.act(twoPart("a", 500ms));
    sequencer.act(twoPart("b", 750ms));
    sequencer.act(note("c"));
    EXPECT_EQ(ran, Strings{"a1@0"});
    // b and c are queued while a waits; nothing of them has run yet.
    EXPECT_EQ(sequencer.queuedActions(), 2u);

    sequencer.finish();
    // The same commands at the same times as if each action had waited in place.
    EXPECT_EQ(ran, (Strings{"a1@0", "a2@500", "b1@500", "b2@1250", "c@1250"}));
    EXPECT_EQ(sequencer.waits, (std::vector<std::chrono::milliseconds>{500ms, 750ms}));
    EXPECT_FALSE(sequencer.busy());
}

TEST_F(SequencerFixture, aStepThatWaitsDelaysTheRestOfItsOwnSequence)
{
    sequencer.act([this] {
        // The inner action's own 100 ms wait delays the outer sequence, so the outer 200 ms wait
        // starts at 100 and "last" runs at 300.
        sequencer.then(twoPart("inner", 100ms));
        sequencer.wait(200ms);
        sequencer.then(note("last"));
    });
    sequencer.finish();
    EXPECT_EQ(ran, (Strings{"inner1@0", "inner2@100", "last@300"}));
}

TEST_F(SequencerFixture, repeatedStepsKeepTheirSpacing)
{
    sequencer.act([this] {
        for (int i = 0; i < 3; ++i) {
            sequencer.then(note("S"));
            sequencer.wait(500ms);
        }
        // After the third S at 1000, the loop's last wait and this one add 500 + 500, so C runs at
        // 2000.
        sequencer.wait(500ms);
        sequencer.then(note("C"));
    });
    sequencer.finish();
    EXPECT_EQ(ran, (Strings{"S@0", "S@500", "S@1000", "C@2000"}));
}

TEST_F(SequencerFixture, anActionArrivingWhileAnotherRunsWaitsForItsWholeSequence)
{
    // As from a message box that runs the window's events inside an action.
    sequencer.act([this] {
        // Queued rather than run inside, so it comes after the outer sequence's wait, at 300.
        sequencer.act(note("nested"));
        note("outer")();
        sequencer.wait(300ms);
        sequencer.then(note("outer-end"));
    });
    EXPECT_EQ(ran, Strings{"outer@0"});
    sequencer.finish();
    EXPECT_EQ(ran, (Strings{"outer@0", "outer-end@300", "nested@300"}));
}

TEST_F(SequencerFixture, anErrorDropsTheRestOfItsSequenceButNotTheQueuedActions)
{
    sequencer.act([this] {
        sequencer.wait(100ms);
        sequencer.then([] { throw std::runtime_error("write failed"); });
        sequencer.wait(100ms);
        sequencer.then(note("never"));
    });
    sequencer.act(note("queued"));
    // The throwing step drops "never". The queued action still runs, at the 100 ms the clock had
    // reached.
    EXPECT_THROW(sequencer.elapse(), std::runtime_error);
    sequencer.finish();
    EXPECT_EQ(ran, Strings{"queued@100"});
    EXPECT_FALSE(sequencer.busy());

    // An action that throws before any wait leaves the sequencer idle.
    EXPECT_THROW(sequencer.act([] { throw std::runtime_error("at once"); }), std::runtime_error);
    EXPECT_FALSE(sequencer.busy());
    sequencer.act(note("after"));
    // The clock has not moved since the failure, so "after" runs at 100.
    EXPECT_EQ(ran.back(), "after@100");
}

TEST_F(SequencerFixture, cancelDropsTheRunningSequenceAndTheQueue)
{
    sequencer.act(twoPart("a", 500ms));
    sequencer.act(note("b"));
    // Drops a's second part and the queued b. The clock never moved, so c runs at 0.
    sequencer.cancel();
    EXPECT_FALSE(sequencer.busy());
    EXPECT_FALSE(sequencer.pending());
    sequencer.act(note("c"));
    EXPECT_EQ(ran, (Strings{"a1@0", "c@0"}));
}

TEST_F(SequencerFixture, aFailureIsShownBeforeTheQueueGoesOnAndKeysDuringItWaitTheirTurn)
{
    sequencer.setFailureDisplay([this](const std::string& text) {
        note("shown " + text)();
        // A key pressed while the message is up, as the message's own event loop delivers it.
        sequencer.act(note("pressed-while-shown"));
        // The key pressed during the display joins the end of the queue, after the action that was
        // already queued.
        EXPECT_EQ(ran.back(), "shown write failed@100") << "nothing runs while the failure is shown";
    });
    sequencer.act([this] {
        sequencer.wait(100ms);
        sequencer.then([] { throw std::runtime_error("write failed"); });
        sequencer.wait(100ms);
        sequencer.then(note("never"));
    });
    sequencer.act(twoPart("queued", 300ms));
    sequencer.finish();
    // The display runs first, at 100. The already queued action then runs from 100 to 400, and the
    // key from the display comes last.
    EXPECT_EQ(ran, (Strings{"shown write failed@100", "queued1@100", "queued2@400", "pressed-while-shown@400"}));
    EXPECT_FALSE(sequencer.busy());
}

TEST(FakeSequencerByDefault, aFailureWithoutADisplayLetsTheQueueGoOnBeforeItIsThrown)
{
    // The timer here calls back from inside startTimer; an action queued from
    // inside a failing one is not left behind.
    test::FakeSequencer sequencer;
    Strings ran;
    sequencer.act([&] { ran.push_back("first"); });
    EXPECT_THROW(sequencer.act([&] {
        sequencer.act([&] {
            ran.push_back("queued");
            sequencer.wait(500ms);
            sequencer.then([&] { ran.push_back("queued-end"); });
        });
        throw std::runtime_error("at once");
    }),
                 std::runtime_error);
    // The queued action, wait included, runs before the exception reaches the caller, and nothing
    // stays queued.
    EXPECT_EQ(ran, (Strings{"first", "queued", "queued-end"}));
    EXPECT_FALSE(sequencer.busy());
    EXPECT_EQ(sequencer.queuedActions(), 0u);
}

TEST_F(SequencerFixture, settleRunsWhatTheQueuedActionsStillOweAndDropsEverythingElse)
{
    sequencer.act(twoPart("running", 500ms));
    sequencer.act(twoPart("request", 750ms));
    // The second argument is what the action still owes if the queue is settled. Actions given
    // only one step owe nothing.
    sequencer.act(twoPart("log", 500ms), note("logged"));
    sequencer.act(note("cq"));
    sequencer.act(twoPart("log2", 500ms), note("logged2"));
    sequencer.settle();
    // Settling drops running's second part, request and cq. It runs only the owed steps of log and
    // log2, at once, at 0.
    EXPECT_EQ(ran, (Strings{"running1@0", "logged@0", "logged2@0"}));
    EXPECT_FALSE(sequencer.busy());
    EXPECT_FALSE(sequencer.pending());
    sequencer.act(note("after"));
    EXPECT_EQ(ran.back(), "after@0");
}

TEST_F(SequencerFixture, aSequenceDroppedByItsOwnStepSchedulesNothingMoreAndSaysSo)
{
    // Both rounds share one fixture. cancel drops the queued action entirely, while settle still
    // runs its owed step.
    for (const bool settling : {false, true}) {
        ran.clear();
        std::vector<bool> droppedSeen;
        sequencer.act([&, settling] {
            sequencer.wait(100ms);
            sequencer.then([&, settling] {
                droppedSeen.push_back(sequencer.runningDropped());
                // After either call, runningDropped reports true, and the wait and step scheduled
                // below never run.
                settling ? sequencer.settle() : sequencer.cancel();
                droppedSeen.push_back(sequencer.runningDropped());
                sequencer.wait(100ms);
                sequencer.then(note("after-drop"));
            });
            sequencer.wait(100ms);
            sequencer.then(note("rest"));
        });
        sequencer.act(note("queued"), note("queued-settled"));
        sequencer.finish();
        EXPECT_EQ(droppedSeen, (std::vector<bool>{false, true}));
        // The second round starts where the first ended, at 100 ms.
        EXPECT_EQ(ran, settling ? Strings{"queued-settled@200"} : Strings{}) << settling;
        EXPECT_FALSE(sequencer.busy());
        // runningDropped resets once the dropped sequence is over.
        EXPECT_FALSE(sequencer.runningDropped()) << "the next action starts afresh";
    }
}

TEST(FakeSequencerByDefault, runsAWholeSequenceBeforeTheCallReturns)
{
    test::FakeClock clock;
    test::FakeSequencer sequencer{&clock};
    int steps = 0;
    sequencer.act([&] {
        sequencer.wait(500ms);
        sequencer.then([&] { ++steps; });
        sequencer.wait(750ms);
        sequencer.then([&] { ++steps; });
    });
    // Without holding, both waits pass inside act, so both steps have run before it returns.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(sequencer.busy());
    // A fresh FakeClock reads the same start time, so the difference is the total of the waits:
    // 500 + 750 = 1250.
    EXPECT_EQ(std::lround((clock.utcNow() - test::FakeClock{}.utcNow()) * 86'400'000.0), 1250);
}

} // namespace
} // namespace zpt
