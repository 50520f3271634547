/*
 * Tests that the function keys, Enter and the F1, F2, F3 and F5 to F8 buttons send the expected
 * keyer commands, in the expected order and at the expected times. They also cover the guard
 * prompts, caller rotation, the closing seconds of a session and the name-prefill bonus light.
 * QsoFlowTest drives the trainer's flow directly, and its sequencer runs each step at once unless
 * a test sets it to hold. FastOperator puts a holding sequencer behind window-like gating of keys,
 * typing and clicks. One table then replays interleaved events and compares the resulting
 * timeline, logged QSOs, entry text and prompts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "app/TrainerFixture.h"
#include "core/Utility.h"
#include "engine/QsoFlow.h"

namespace zpt {
namespace {

using test::ms;
using Strings = std::vector<std::string>;

// Adds only a shortcut to the trainer's flow; startSession, clearRecords, commands, offsetsMs,
// promptTexts and the simulated world all come from TrainerFixture.
struct QsoFlowTest : test::TrainerFixture {
    QsoFlow& flow() { return trainer.flow(); }
};

// Of the eight entry classes, only CallOnly and CallAndExchange1 change their action once the
// exchange has been sent: the first moves from sending the exchange to asking for the name, the
// second to asking for the number.
TEST(EnterTable, choosesTheNextStepByEntryClassAndExchangeSent)
{
    struct Row {
        EntryClass entry;
        EnterAction beforeExchange;
        EnterAction afterExchange;
    };
    const Row rows[] = {
        {EntryClass::Empty, EnterAction::CallCqOrStart, EnterAction::CallCqOrStart},
        {EntryClass::CallOnly, EnterAction::ExchangeWithWorkedCall, EnterAction::NameRequest},
        {EntryClass::Exchange1Only, EnterAction::NumberRequest, EnterAction::NumberRequest},
        {EntryClass::Exchange2Only, EnterAction::NameRequest, EnterAction::NameRequest},
        {EntryClass::CallAndExchange1, EnterAction::ExchangeWithWorkedCall, EnterAction::NumberRequest},
        {EntryClass::CallAndExchange2, EnterAction::NameRequest, EnterAction::NameRequest},
        {EntryClass::BothExchanges, EnterAction::CallRequest, EnterAction::CallRequest},
        {EntryClass::Complete, EnterAction::ThankAndLog, EnterAction::ThankAndLog},
    };
    for (const Row& r : rows) {
        // Streaming the enum as an int names the failing row, since EntryClass has no printer
        // here.
        EXPECT_EQ(enterActionFor(r.entry, false), r.beforeExchange) << static_cast<int>(r.entry);
        EXPECT_EQ(enterActionFor(r.entry, true), r.afterExchange) << static_cast<int>(r.entry);
    }
}

// No session has started, so the empty-field Enter starts one instead of calling CQ; the session
// sends the QRL? message and starts the session timer.
TEST_F(QsoFlowTest, enterOnAnEmptyFieldBeforeAnySessionStartsOne)
{
    flow().keyEnter();
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    EXPECT_TRUE(trainer.sessionTimerRunning());
    EXPECT_EQ(commands(), Strings{"<M,QRL?,>"});
}

TEST_F(QsoFlowTest, f1KeyCallsCqSendsTheNextCallerAndHalfASecondLaterItsCall)
{
    startSession(10);
    // The flag is set beforehand so that the F1 key's reset of it can be seen.
    trainer.state().exchangeSent = true;
    flow().keyF1();
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<C,>"}));
    // The CQ and the caller leave together at 0 ms, and the caller's call follows at 500 ms.
    EXPECT_EQ(offsetsMs(), (std::vector<long>{0, 0, 500}));
    EXPECT_EQ(trainer.state().profile.callerCall, "K1ABC");
    EXPECT_EQ(trainer.state().nextCallerIndex, 1);
    EXPECT_EQ(trainer.state().counters.callersSent, 1);
    EXPECT_FALSE(trainer.state().exchangeSent);
}

// Once a session runs, Enter on an empty field does the same as the F1 key.
TEST_F(QsoFlowTest, enterOnAnEmptyFieldDuringASessionCallsCq)
{
    startSession(10);
    flow().keyEnter();
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<C,>"}));
}

// Unlike the key, the button puts ten keyer polls between the caller and its call.
TEST_F(QsoFlowTest, f1ButtonPollsTheKeyerTenTimesBeforeTheCall)
{
    startSession(10);
    trainer.state().exchangeSent = true;
    flow().buttonF1();
    Strings expected{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>"};
    std::vector<long> at{0, 0};
    for (int i = 0; i < 10; ++i) {
        expected.push_back("<S,>");
        // Polls i = 0..9 fall at 0, 500, ..., 4500 ms; the call follows at 5500, a full second
        // after the last poll.
        at.push_back(500L * i);
    }
    expected.push_back("<C,>");
    at.push_back(5500);
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(offsetsMs(), at);
    EXPECT_TRUE(trainer.state().exchangeSent) << "the button leaves the flag alone";
    EXPECT_GE(world.view.focusCount, 1);
}

// The first press has no caller messages but still has callers, and gets the operator-info error.
// The second has both lists empty and gets the callers error, so the callers check comes first.
TEST_F(QsoFlowTest, f1ButtonRefusesWithoutCallersOrCallerMessages)
{
    startSession(10);
    trainer.state().callerMessages.clear();
    flow().buttonF1();
    trainer.state().callersToSend.clear();
    flow().buttonF1();
    EXPECT_EQ(promptTexts(), (Strings{"ERROR: Use menu Setup | Operator Info to reload your info",
                                      "ERROR: You should define a set of callers - see File menu."}));
    EXPECT_TRUE(commands().empty());
}

// With ended set, the missing CQ message is still the error shown, so that check precedes the
// session guard.
TEST_F(QsoFlowTest, f1KeyWithoutACqMessageSaysSoBeforeAnyGuard)
{
    startSession(10);
    trainer.state().profile.preparedCq.clear();
    trainer.state().ended = true;
    flow().keyF1();
    EXPECT_EQ(promptTexts(), Strings{"ERROR:CQ message not defined -- use Setup | Operator Info"});
    EXPECT_TRUE(commands().empty());
}

// clearRecords after F1 leaves only F2's commands. The worked call follows the exchange by 500 ms,
// and a blank is appended so the name can be typed next.
TEST_F(QsoFlowTest, f2KeySendsTheExchangeThenTheWorkedCallAndReadiesTheEntry)
{
    startSession(10);
    flow().keyF1();
    clearRecords();
    world.view.entry = "K1ABC";
    flow().keyF2();
    EXPECT_EQ(commands(), (Strings{"<M,K1ABC 5NN,>", "<X,K1ABC,>"}));
    EXPECT_EQ(offsetsMs(), (std::vector<long>{0, 500}));
    EXPECT_EQ(world.view.entry, "K1ABC ");
    EXPECT_TRUE(trainer.state().exchangeSent);
}

// The button sends the same two commands as the key, but it does not append the blank; it moves
// focus to the entry.
TEST_F(QsoFlowTest, f2ButtonFocusesTheEntryAndLeavesItsText)
{
    startSession(10);
    world.view.entry = "K1ABC";
    const int focusBefore = world.view.focusCount;
    flow().buttonF2();
    EXPECT_EQ(commands(), (Strings{"<M,K1ABC 5NN,>", "<X,K1ABC,>"}));
    EXPECT_EQ(world.view.entry, "K1ABC");
    EXPECT_GT(world.view.focusCount, focusBefore);
}

// Text that is not taken as a call sends nothing, yet the 500 ms wait is still queued and
// exchangeSent stays false.
TEST_F(QsoFlowTest, f2WithoutACallInTheEntrySendsNothingButStillWaits)
{
    startSession(10);
    world.view.entry = "BOB";
    flow().keyF2();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(world.sequencer.waits, (std::vector<ms>{ms(500)}));
    EXPECT_FALSE(trainer.state().exchangeSent);
}

// An empty exchange message only skips its own command; the worked-call step still runs.
TEST_F(QsoFlowTest, anEmptyExchangeMessageIsReportedAndTheWorkedCallStillFollows)
{
    startSession(10);
    trainer.state().profile.preparedExchange.clear();
    world.view.entry = "K1ABC";
    flow().keyF2();
    EXPECT_EQ(promptTexts(), Strings{"ERROR:Exchange message not defined -- use Setup | Operator Info"});
    EXPECT_EQ(commands(), Strings{"<X,K1ABC,>"});
}

// F3 sends TU at 0 ms, then the next caller (W2XYZ, the second in the pool) and its call both at
// 500 ms. It clears the entry and logs one row; only the first five characters of the received
// call are compared.
TEST_F(QsoFlowTest, f3KeyThanksLogsAndBringsTheNextCaller)
{
    startSession(10);
    flow().keyF1();
    clearRecords();
    world.view.entry = "K1ABC BOB 12";
    flow().keyF3();
    EXPECT_EQ(commands(), (Strings{"<M,TU,>", "<D,W2XYZ,ANN,7,700,28,180,>", "<C,>"}));
    EXPECT_EQ(offsetsMs(), (std::vector<long>{0, 500, 500}));
    EXPECT_EQ(world.view.entry, "");
    ASSERT_EQ(world.view.rows.size(), 1u);
    EXPECT_EQ(world.view.rows[0].rcvdCall.substr(0, 5), "K1ABC");
}

// With no TU message the whole F3 action stops: no command and no logged row.
TEST_F(QsoFlowTest, f3ButtonWithoutATuMessageReportsAndLogsNothing)
{
    startSession(10);
    flow().keyF1();
    clearRecords();
    trainer.state().profile.preparedTu.clear();
    world.view.entry = "K1ABC BOB 12";
    flow().buttonF3();
    EXPECT_EQ(promptTexts(), Strings{"ERROR:User message not defined -- use Setup | Operator Info"});
    EXPECT_TRUE(world.view.rows.empty());
    EXPECT_TRUE(commands().empty());
}

// A complete entry makes Enter act like F3.
TEST_F(QsoFlowTest, enterOnACompleteEntryLogsAndCallsTheNextCaller)
{
    startSession(10);
    flow().keyF1();
    clearRecords();
    world.view.entry = "K1ABC BOB 12";
    flow().keyEnter();
    EXPECT_EQ(commands(), (Strings{"<M,TU,>", "<D,W2XYZ,ANN,7,700,28,180,>", "<C,>"}));
    EXPECT_EQ(world.view.rows.size(), 1u);
}

// The first Enter takes the CallOnly row before the exchange. The second finds "K1ABC " with
// exchangeSent true and takes the after-exchange action, a name request.
TEST_F(QsoFlowTest, enterSendsTheExchangeOnceThenAsksForTheName)
{
    startSession(10);
    flow().keyF1();
    clearRecords();
    world.view.entry = "K1ABC";
    flow().keyEnter();
    EXPECT_EQ(commands(), (Strings{"<M,K1ABC 5NN,>", "<X,K1ABC,>"}));
    EXPECT_EQ(world.view.entry, "K1ABC ");
    clearRecords();
    flow().keyEnter();
    EXPECT_EQ(commands(), (Strings{"<M,NAME?,>", "<N,>"}));
}

// applyContestToWindow reconfigures the entry for the contest. A lone call still sends the
// exchange, while "100" alone gets a call request.
TEST_F(QsoFlowTest, inArrlDxCwACallAloneSendsTheExchangeAndAPowerAloneAsksForTheCall)
{
    trainer.state().contestName = "ARRL DX CW";
    trainer.applyContestToWindow();
    startSession(10);
    world.view.entry = "K1ABC";
    flow().keyEnter();
    EXPECT_EQ(commands().front(), "<M,K1ABC 5NN,>");
    clearRecords();
    world.view.entry = "100";
    flow().keyEnter();
    EXPECT_EQ(commands(), (Strings{"<M,CL?,>", "<C,>"}));
}

// Every request, whether by key or by button, sends its message at 0 ms and its repeat 750 ms
// later, and bumps its own counter once.
TEST_F(QsoFlowTest, requestsSendTheirMessageAndThreeQuartersOfASecondLaterTheRepeat)
{
    struct Case {
        const char* name;
        // Pointers to member functions let one loop press both the key and the button of each
        // case.
        void (QsoFlow::*key)();
        void (QsoFlow::*button)();
        Strings sent;
        // A pointer to a data member selects which SessionCounters field the case counts.
        std::int32_t SessionCounters::*count;
    };
    const Case cases[] = {
        {"F5", &QsoFlow::keyF5, &QsoFlow::buttonF5, {"<M,CL?,>", "<C,>"}, &SessionCounters::callRequests},
        {"F6", &QsoFlow::keyF6, &QsoFlow::buttonF6, {"<M,NAME?,>", "<N,>"}, &SessionCounters::nameRequests},
        {"F7", &QsoFlow::keyF7, &QsoFlow::buttonF7, {"<M,NR?,>", "<R,>"}, &SessionCounters::numberRequests},
        {"F8", &QsoFlow::keyF8, &QsoFlow::buttonF8, {"<M,AGN,>", "<A,>"}, &SessionCounters::agnRequests},
    };
    startSession(10);
    for (const Case& c : cases) {
        for (auto press : {c.key, c.button}) {
            clearRecords();
            (flow().*press)();
            EXPECT_EQ(commands(), c.sent) << c.name;
            EXPECT_EQ(offsetsMs(), (std::vector<long>{0, 750})) << c.name;
        }
        // Two presses per case, one by key and one by button, give 2.
        EXPECT_EQ(trainer.state().counters.*(c.count), 2) << c.name;
    }
}

// F5, F6 and F7 each report the missing message, while F8 with no AGN message shows nothing and
// sends nothing. Neither the call-request nor the AGN counter moves.
TEST_F(QsoFlowTest, anEmptyRequestMessageIsReportedExceptAgnWhichDoesNothing)
{
    startSession(10);
    OperatorProfile& p = trainer.state().profile;
    p.preparedCallRequest.clear();
    p.preparedNameRequest.clear();
    p.preparedNumberRequest.clear();
    p.preparedAgn.clear();
    flow().keyF5();
    flow().keyF6();
    flow().keyF7();
    flow().keyF8();
    EXPECT_EQ(promptTexts(), Strings(3, "ERROR:User message not defined -- use Setup | Operator Info"));
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(trainer.state().counters.callRequests + trainer.state().counters.agnRequests, 0);
}

// While ended or paused, each guarded key shows exactly one Advisory box and sends nothing.
TEST_F(QsoFlowTest, guardedKeysOnlySayTheSessionHasEndedOrIsPaused)
{
    const std::pair<const char*, std::function<void(QsoFlow&)>> keys[] = {
        {"F1", [](QsoFlow& f) { f.keyF1(); }}, {"F2", [](QsoFlow& f) { f.keyF2(); }},
        {"F3", [](QsoFlow& f) { f.keyF3(); }}, {"F5", [](QsoFlow& f) { f.keyF5(); }},
        {"F6", [](QsoFlow& f) { f.keyF6(); }}, {"F7", [](QsoFlow& f) { f.keyF7(); }},
        {"F8", [](QsoFlow& f) { f.keyF8(); }}, {"Enter", [](QsoFlow& f) { f.keyEnter(); }},
    };
    world.view.entry = "K1ABC BOB 12";
    // paused is true in both passes, so the ended text in the first pass shows that ended is
    // checked before paused.
    for (const bool ended : {true, false}) {
        trainer.state().ended = ended;
        trainer.state().paused = true;
        for (const auto& [name, press] : keys) {
            clearRecords();
            press(flow());
            ASSERT_EQ(world.prompts.asked.size(), 1u) << name;
            EXPECT_EQ(world.prompts.asked[0].title, "Advisory");
            EXPECT_EQ(world.prompts.asked[0].text, ended ? "Session has ended" : "Session is paused") << name;
            EXPECT_TRUE(commands().empty()) << name;
        }
    }
    // The session never started, and the guarded Enter on a full entry did not start one.
    EXPECT_EQ(trainer.phase(), SessionPhase::Idle);
}

// Both passes log their QSO. With 5 seconds left no next caller is sent; with 6 the full TU,
// caller and call sequence goes out.
TEST_F(QsoFlowTest, withFiveSecondsLeftAQsoIsLoggedButNoNewCallerComes)
{
    startSession(10);
    flow().keyF1();
    for (const int left : {5, 6}) {
        clearRecords();
        trainer.state().remainingSeconds = left;
        world.view.entry = "K1ABC BOB 12";
        flow().keyEnter();
        if (left == 5)
            EXPECT_EQ(commands(), Strings{"<M,TU,>"});
        else
            EXPECT_EQ(commands(), (Strings{"<M,TU,>", "<D,W2XYZ,ANN,7,700,28,180,>", "<C,>"}));
    }
    EXPECT_EQ(world.view.rows.size(), 2u);
}

// At 5 seconds left CQ still sends the caller but not its call; at 4 it sends only CQ.
TEST_F(QsoFlowTest, withFiveSecondsLeftCqSendsTheCallerButNotItsCall)
{
    startSession(10);
    trainer.state().remainingSeconds = 5;
    flow().keyF1();
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>"}));
    clearRecords();
    trainer.state().remainingSeconds = 4;
    flow().keyF1();
    EXPECT_EQ(commands(), Strings{"<M,CQ,>"});
}

// Without startSession the clock is not running, so F1 sends CQ but no caller.
TEST_F(QsoFlowTest, noCallerIsSentWhileTheSessionClockIsOff)
{
    flow().keyF1();
    EXPECT_EQ(commands(), Strings{"<M,CQ,>"});
}

// Entry 1 of the pool is replaced with a message carrying the operator's call. The two sends then
// use entries 0 and 2, skipping it.
TEST_F(QsoFlowTest, aCallerWithTheOperatorsOwnCallIsSkipped)
{
    trainer.state().callerMessages[1] = "<D,qx0z,ME,1,600,25,200,>";
    startSession(10);
    flow().sendNextCaller();
    flow().sendNextCaller();
    EXPECT_EQ(commands(), (Strings{"<D,K1ABC,BOB,12,600,25,200,>", "<D,G3AAA,TOM,99,500,22,160,>"}));
}

// Four sends over the three-caller pool wrap back to K1ABC, and every send, the wrapped one
// included, is counted.
TEST_F(QsoFlowTest, callersWrapAroundAtTheEndOfTheList)
{
    startSession(10);
    for (int i = 0; i < 4; ++i)
        flow().sendNextCaller();
    EXPECT_EQ(commands().back(), "<D,K1ABC,BOB,12,600,25,200,>");
    EXPECT_EQ(trainer.state().counters.callersSent, 4);
}

// Each draw sets nextCallerIndex for the following send. The scripted 2, the last index, makes the
// second send G3AAA, so random draws reach the end of the pool.
TEST_F(QsoFlowTest, randomCallersAreDrawnFromAllCallersTheLastIncluded)
{
    startSession(10);
    trainer.state().randomCallers = true;
    world.random.script = {2, 0};
    flow().sendNextCaller();
    EXPECT_EQ(trainer.state().nextCallerIndex, 2);
    flow().sendNextCaller();
    EXPECT_EQ(commands().back(), "<D,G3AAA,TOM,99,500,22,160,>");
}

// With no caller messages, sendNextCaller shows a Warning prompt rather than sending.
TEST_F(QsoFlowTest, anEmptyPoolWarnsThatTheSetupIsIncomplete)
{
    startSession(10);
    trainer.state().callerMessages.clear();
    flow().sendNextCaller();
    ASSERT_EQ(world.prompts.asked.size(), 1u);
    EXPECT_EQ(world.prompts.asked[0].title, "Warning");
    EXPECT_EQ(world.prompts.asked[0].text, "Pool setup is incomplete \r\nRedo Operator Info and Session Config");
}

// Sending the exchange starts the bonus timer and lights the bonus window. The tick that reaches
// zero takes the entry's second word, trimmed of spaces and tabs and upper-cased ("bob" becomes
// "BOB"), as the prefilled name. The light turns off only on the tick after that.
TEST_F(QsoFlowTest, bonusWindowOpensWithTheExchangeTakesTheNameWhenItClosesAndTurnsRed)
{
    startSession(10);
    trainer.state().prefillBonus = true;
    flow().keyF1();
    world.view.entry = "K1ABC";
    flow().keyF2();
    EXPECT_TRUE(world.view.bonusTimer);
    EXPECT_TRUE(world.view.bonusVisible);
    EXPECT_TRUE(world.view.bonusOpen);
    const std::int32_t seconds = trainer.state().bonusCountdown;
    ASSERT_GT(seconds, 0);
    world.view.entry = " K1ABC bob \t";
    // The light must be open before each of the countdown ticks.
    for (std::int32_t i = 0; i < seconds; ++i) {
        EXPECT_TRUE(world.view.bonusOpen);
        flow().bonusTick();
    }
    EXPECT_EQ(trainer.state().profile.prefilledName, "BOB");
    EXPECT_TRUE(world.view.bonusOpen) << "the light stays green on the tick that closes the window";
    flow().bonusTick();
    EXPECT_TRUE(world.view.bonusVisible);
    EXPECT_FALSE(world.view.bonusOpen);
}

// Ticks before any exchange leave the light hidden, even with the bonus enabled.
TEST_F(QsoFlowTest, theBonusLightStaysHiddenUntilTheFirstExchangeIsSent)
{
    trainer.state().prefillBonus = true;
    startSession(10);
    flow().keyF1();
    for (int i = 0; i < 3; ++i)
        flow().bonusTick();
    EXPECT_FALSE(world.view.bonusVisible) << "no bonus window has opened yet";
    world.view.entry = "K1ABC";
    flow().keyF2();
    EXPECT_TRUE(world.view.bonusVisible);
    EXPECT_TRUE(world.view.bonusOpen);
}

// Without prefillBonus, both F2 and bonusTick hide a light that was made visible.
TEST_F(QsoFlowTest, withoutTheBonusTheLightIsHidden)
{
    startSession(10);
    world.view.bonusVisible = true;
    world.view.entry = "K1ABC";
    flow().keyF2();
    EXPECT_FALSE(world.view.bonusVisible);
    world.view.bonusVisible = true;
    flow().bonusTick();
    EXPECT_FALSE(world.view.bonusVisible);
}

// The window stays live during a sequence: keys pressed meanwhile wait their turn,
// letters typed meanwhile land in the entry at once.
TEST_F(QsoFlowTest, keysPressedDuringASequenceGoOutAfterItInTheirOrderWithTheirOwnWaits)
{
    startSession(10);
    // A holding sequencer stops at its first wait until advanced or finished, so keys pressed
    // meanwhile are queued.
    world.sequencer.holding = true;
    flow().buttonF1();
    // Only the button's first poll goes out before the hold.
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<S,>"}));
    world.view.entry = "K1ABC";
    flow().keyEnter();
    flow().keyF7();
    EXPECT_EQ(commands().size(), 3u) << "nothing of the queued keys goes out before the sequence ends";

    // finish runs the held sequence and then each queued key in order. Enter's exchange goes out
    // at 5500 with the call, and F7's request starts when Enter's 500 ms wait ends.
    world.sequencer.finish();
    Strings expected{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>"};
    std::vector<long> at{0, 0};
    const auto sentAt = [&](const char* command, long offset) {
        expected.push_back(command);
        at.push_back(offset);
    };
    for (int i = 0; i < 10; ++i)
        sentAt("<S,>", 500L * i);
    sentAt("<C,>", 5500);
    sentAt("<M,K1ABC 5NN,>", 5500); // Enter, with the call typed during the sequence
    sentAt("<X,K1ABC,>", 6000);
    sentAt("<M,NR?,>", 6000);       // F7
    sentAt("<R,>", 6750);
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(offsetsMs(), at);
    // F7 is counted once, when its queued sequence runs, not at the press.
    EXPECT_EQ(trainer.state().counters.numberRequests, 1);
}

TEST_F(QsoFlowTest, lettersTypedDuringTheExchangeWaitFollowTheBlankAndLeaveTheWorkedCallAlone)
{
    startSession(10);
    world.sequencer.holding = true;
    world.view.entry = "K1ABC";
    // F2's wait is held while "BO" is typed straight after the call.
    flow().keyF2();
    world.view.entry = "K1ABCBO";
    world.sequencer.finish();
    EXPECT_EQ(commands(), (Strings{"<M,K1ABC 5NN,>", "<X,K1ABC,>"}));
    // After the wait, the blank goes in after the call F2 sent, ahead of the typed letters, and
    // the worked call stays K1ABC.
    EXPECT_EQ(world.view.entry, "K1ABC BO");
}

// --- the fast operator: keys, typing, clicks, the clock and the keyer interleaved ---

enum class Key { F1, F2, F3, F5, F6, F7, F12, Enter };
// FastOperator::click gates every button but FileExit and CloseBox on the window's control states.
enum class Click { F1Button, F3Button, Start, Pause, Resume, Stop, FileExit, CloseBox };

// A trainer on a holding sequencer, driven the way the main window drives it:
// keys reach the entry field only while its group is enabled, and the list once
// F12 has given it the keyboard; every command and every shown failure goes
// into one timeline with its time since the row began.
struct FastOperator : test::TrainerFixture {
    // Each entry is "command@ms" for a taken command, or "failure shown: text" for a failure the
    // sequencer showed.
    Strings timeline;
    // Set by begin; timeline offsets are measured from here.
    DateTime rowStart{};
    // The command at which the keyer hangs up, once, instead of taking it.
    std::optional<std::string> hangUpOn;
    // The command at which the keyer throws, once.
    std::optional<std::string> failOn;

    // Routes every keyer command through keyerTakes. Failures the sequencer shows are recorded
    // both in the timeline and as an error prompt, so rows can check them either way.
    FastOperator()
    {
        world.keyer.takes = [this](const std::string& command) { return keyerTakes(command); };
        world.sequencer.setFailureDisplay([this](const std::string& text) {
            timeline.push_back("failure shown: " + text);
            world.prompts.error(text);
        });
    }
    // Each row of the table makes its own.
    void TestBody() override {}

    // The session starts before holding is set, so its own start-up commands run at once. They are
    // then cleared from the timeline, and rowStart makes the row's first command @0.
    void begin(unsigned minutes)
    {
        startSession(minutes);
        world.sequencer.holding = true;
        rowStart = world.clock.utcNow();
        timeline.clear();
    }

    // Checks are made in order: the armed failure throws even when disconnected; a disconnected
    // keyer declines with a message; an armed hang-up declines; anything else is recorded and
    // taken.
    bool keyerTakes(const std::string& command)
    {
        // Resetting before the throw makes only the first matching command fail.
        if (failOn == command) {
            failOn.reset();
            throw std::runtime_error("The keyer's port refused " + command);
        }
        // As the port says for every command while no keyer is connected.
        if (!world.keyer.connected) {
            // A declined command leaves no trace in the timeline.
            world.prompts.message("Port is not connected -- use the following dialog");
            return false;
        }
        if (hangUpOn == command) {
            hangUpOn.reset();
            // The command that meets the hang-up is declined and not recorded.
            hangUp();
            return false;
        }
        // Clock differences are in days, and 86,400,000 ms make a day, so half a second records as
        // @500 after rounding.
        timeline.push_back(command + "@" + std::to_string(std::lround((world.clock.utcNow() - rowStart) * 86'400'000.0)));
        return true;
    }

    // The port notices the hang-up and tells the trainer before its notice.
    void hangUp()
    {
        // The keyer is marked disconnected before keyerLost, so whatever the trainer does on
        // losing the keyer already finds it gone.
        world.keyer.connected = false;
        trainer.keyerLost();
    }

    // Keys are dropped while the entry group is disabled. Once F12 gives the list the keyboard,
    // only Enter acts, by queueing a QSO revision.
    void press(Key key)
    {
        if (!world.view.controls.entryGroup)
            return;
        if (world.view.listHasKeyboard) {
            if (key == Key::Enter)
                trainer.queue(&Trainer::reviseQso);
            return;
        }
        QsoFlow& f = trainer.flow();
        switch (key) {
        case Key::F1: f.keyF1(); break;
        case Key::F2: f.keyF2(); break;
        case Key::F3: f.keyF3(); break;
        case Key::F5: f.keyF5(); break;
        case Key::F6: f.keyF6(); break;
        case Key::F7: f.keyF7(); break;
        case Key::F12: f.keyF12(); break;
        case Key::Enter: f.keyEnter(); break;
        }
    }

    // Letters; '\b' is BackSpace.
    void type(const std::string& letters)
    {
        // Typing obeys the same gating as keys, and BackSpace on an empty entry does nothing.
        if (!world.view.controls.entryGroup || world.view.listHasKeyboard)
            return;
        for (const char c : letters) {
            if (c == '\b') {
                if (!world.view.entry.empty())
                    world.view.entry.pop_back();
            } else {
                world.view.entry.push_back(c);
            }
        }
    }

    // Each button acts only when its control is enabled. File > Exit goes on to the close query
    // only when fileExit returns true, while the close box always asks.
    void click(Click button)
    {
        const ControlStates& c = world.view.controls;
        switch (button) {
        case Click::F1Button:
            if (c.functionKeys)
                trainer.flow().buttonF1();
            break;
        case Click::F3Button:
            if (c.functionKeys)
                trainer.flow().buttonF3();
            break;
        case Click::Start:
            if (c.start)
                trainer.queue(&Trainer::startSession);
            break;
        case Click::Resume:
            if (c.resume)
                trainer.queue(&Trainer::resumeSession);
            break;
        case Click::Pause:
            if (c.pause)
                trainer.pauseSession();
            break;
        case Click::Stop:
            if (c.stop)
                trainer.stopSession();
            break;
        case Click::FileExit:
            if (trainer.fileExit())
                trainer.formCloseQuery();
            break;
        case Click::CloseBox: trainer.formCloseQuery(); break;
        }
    }

    // Trims each padded field and joins them with blanks, so a row reads like "K1ABC BOB 12".
    Strings loggedQsos() const
    {
        Strings out;
        for (const LoggedQsoRow& row : world.view.rows)
            out.push_back(trimmedText(row.rcvdCall) + " " + trimmedText(row.rcvdName) + " " +
                          trimmedText(row.rcvdNumber));
        return out;
    }
};

using Event = std::function<void(FastOperator&)>;

// Each factory captures its argument by value and returns a step that a row replays against a
// fresh FastOperator.
Event press(Key key) { return [key](FastOperator& o) { o.press(key); }; }
Event type(std::string letters) { return [letters](FastOperator& o) { o.type(letters); }; }
Event click(Click button) { return [button](FastOperator& o) { o.click(button); }; }
// Advances the holding sequencer by the span, letting steps that fall due go out.
Event after(long msSpan) { return [msSpan](FastOperator& o) { o.world.sequencer.advance(ms(msSpan)); }; }
// The session clock's ticks, once a second each.
Event ticks(int count)
{
    // Each sessionTick stands for one second of the session clock, so 59 ticks leave one second of
    // a one-minute session.
    return [count](FastOperator& o) {
        for (int i = 0; i < count; ++i)
            o.trainer.sessionTick();
    };
}
Event hangUp() { return [](FastOperator& o) { o.hangUp(); }; }
// Arms a one-time hang-up on the given command; the hang-up event above happens at once instead.
Event hangUpOn(std::string command) { return [command](FastOperator& o) { o.hangUpOn = command; }; }
Event failOn(std::string command) { return [command](FastOperator& o) { o.failOn = command; }; }
// Runs the held sequence and everything queued behind it until the sequencer is idle.
Event untilQuiet() { return [](FastOperator& o) { o.world.sequencer.finish(); }; }

// One scenario: its name for tracing, the session length in minutes, the events in order and the
// expected end state.
struct Interleaving {
    const char* name;
    unsigned minutes;
    std::vector<Event> events;
    Strings timeline;     // commands with their time, and failures shown, in order
    Strings logged;       // received call, name and number of each logged QSO
    std::string entry;    // what the entry field holds at the end
    Strings prompts;      // every box the trainer opened
    // Left empty when a row needs no extra checks; the loop skips it then.
    std::function<void(FastOperator&)> alsoCheck = {};
};

// The F1 button's polls as they appear in a timeline, 500 ms apart from 0.
const std::string tenPolls[] = {"<S,>@0", "<S,>@500", "<S,>@1000", "<S,>@1500", "<S,>@2000",
                                "<S,>@2500", "<S,>@3000", "<S,>@3500", "<S,>@4000", "<S,>@4500"};
const char* const k1abc = "<D,K1ABC,BOB,12,600,25,200,>";
const char* const w2xyz = "<D,W2XYZ,ANN,7,700,28,180,>";
const char* const saveAtExit = "Do you want to save the current log?";
const char* const saveAtClose = "Do you want to save the session log?";

// CQ and the caller message always share a time in these timelines.
Strings cq(long at, const char* caller)
{
    return {"<M,CQ,>@" + std::to_string(at), std::string(caller) + "@" + std::to_string(at)};
}

// Concatenation takes the left list by value, so rows can chain pieces without changing them.
Strings operator+(Strings a, const Strings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes the first count polls; count must not exceed ten.
Strings polls(int count)
{
    return Strings(std::begin(tenPolls), std::begin(tenPolls) + count);
}

TEST(FastOperatorTable, everyKeyActsOnWhatTheWindowShowedWhenItWasPressed)
{
    // Times are ms since begin. For example, in the first row the queued Enter's exchange goes out
    // at 500, with the caller's call, and the TU follows the worked call at 1000.
    const Interleaving rows[] = {
        {"F1, then at once the call, Enter, the exchange, Enter",
         10,
         {press(Key::F1), type("K1ABC"), press(Key::Enter), type(" BOB 12"), press(Key::Enter), untilQuiet()},
         cq(0, k1abc) + Strings{"<C,>@500", "<M,K1ABC 5NN,>@500", "<X,K1ABC,>@1000", "<M,TU,>@1000",
                                std::string(w2xyz) + "@1500", "<C,>@1500"},
         {"K1ABC BOB 12"},
         "",
         {}},
        {"F5, a call and F2, then BackSpace and another letter 20 ms later",
         10,
         {press(Key::F5), type("K1ABD"), press(Key::F2), after(20), type("\bC"), untilQuiet()},
         {"<M,CL?,>@0", "<C,>@750", "<M,K1ABD 5NN,>@750", "<X,K1ABD,>@1250"},
         {},
         "K1ABC",
         {}},
        {"Enter twice on a call: the second finds the exchange sent by the first",
         10,
         {type("K1ABC"), press(Key::Enter), press(Key::Enter), untilQuiet()},
         {"<M,K1ABC 5NN,>@0", "<X,K1ABC,>@500", "<M,NAME?,>@500", "<N,>@1250"},
         {},
         "K1ABC ",
         {}},
        {"the next call typed during the thank-you's wait stays in the entry",
         10,
         {press(Key::F1), untilQuiet(), type("K1ABC BOB 12"), press(Key::F3), after(100), type("W2X"),
          untilQuiet()},
         cq(0, k1abc) + Strings{"<C,>@500", "<M,TU,>@500", std::string(w2xyz) + "@1000", "<C,>@1000"},
         {"K1ABC BOB 12"},
         "W2X",
         {}},
        {"F5, F6, Stop: the queued request is dropped",
         10,
         {press(Key::F5), press(Key::F6), after(100), click(Click::Stop), untilQuiet()},
         {"<M,CL?,>@0"},
         {},
         "",
         {},
         [](FastOperator& o) {
             // The F5 ran and was counted; the F6 queued behind it was dropped by Stop and never
             // counted.
             EXPECT_EQ(o.trainer.state().counters.callRequests, 1);
             EXPECT_EQ(o.trainer.state().counters.nameRequests, 0);
         }},
        {"F5, Stop, F6 and Enter on the empty entry: nothing after Stop, no new session",
         10,
         {press(Key::F5), after(100), click(Click::Stop), press(Key::F6), press(Key::Enter), untilQuiet()},
         {"<M,CL?,>@0"},
         {},
         "",
         {},
         [](FastOperator& o) {
             // Enter after Stop on the empty entry neither started a session nor opened a dialog.
             EXPECT_EQ(o.trainer.phase(), SessionPhase::Stopped);
             EXPECT_TRUE(o.world.dialogs.opened.empty());
         }},
        {"F5, Pause, F6, Resume: nothing goes out while paused or comes back after",
         10,
         {press(Key::F5), after(100), click(Click::Pause), press(Key::F6), after(2000), click(Click::Resume),
          untilQuiet()},
         {"<M,CL?,>@0"},
         {},
         "",
         {},
         [](FastOperator& o) { EXPECT_EQ(o.trainer.phase(), SessionPhase::Resumed); }},
        {"Stop during the F1-CQ button's polls acts at the click",
         10,
         {click(Click::F1Button), after(1200), click(Click::Stop),
          [](FastOperator& o) {
              // Checked at the click, before untilQuiet: polls at 0, 500 and 1000 ms went out, and
              // the timer, Start and the sequencer already show the stop.
              EXPECT_FALSE(o.trainer.sessionTimerRunning());
              EXPECT_TRUE(o.world.view.controls.start);
              EXPECT_FALSE(o.world.sequencer.busy());
          },
          untilQuiet()},
         cq(0, k1abc) + polls(3),
         {},
         "",
         {}},
        {"Pause during the F1-CQ button's polls acts at the click",
         10,
         {click(Click::F1Button), after(700), click(Click::Pause),
          [](FastOperator& o) {
              // Pause at 700 ms lets the polls at 0 and 500 out; the timer stops and Resume is
              // enabled at once.
              EXPECT_FALSE(o.trainer.sessionTimerRunning());
              EXPECT_TRUE(o.world.view.controls.resume);
          },
          untilQuiet()},
         cq(0, k1abc) + polls(2),
         {},
         "",
         {}},
        {"Enter on a complete QSO, then Stop: the QSO pressed is logged before the summary",
         10,
         {press(Key::F1), untilQuiet(), press(Key::F5), type("K1ABC BOB 12"), press(Key::Enter), after(100),
          click(Click::Stop), untilQuiet()},
         cq(0, k1abc) + Strings{"<C,>@500", "<M,CL?,>@500"},
         {"K1ABC BOB 12"},
         "",
         {}},
        {"Enter on a complete QSO queued behind the F1-CQ button, then File > Exit",
         10,
         {click(Click::F1Button), type("K1ABC BOB 12"), press(Key::Enter), after(1600), click(Click::FileExit),
          untilQuiet()},
         cq(0, k1abc) + polls(4),
         {"K1ABC BOB 12"},
         "",
         {saveAtExit, saveAtClose}},
        {"with a QSO logged, the close box during the polls: the queued QSO is logged, nothing more is sent",
         10,
         {press(Key::F1), type("K1ABC BOB 12"), press(Key::Enter), untilQuiet(), click(Click::F1Button),
          type("G3AAA TOM 99"), press(Key::Enter), after(600), click(Click::CloseBox), untilQuiet()},
         cq(0, k1abc) + Strings{"<C,>@500", "<M,TU,>@500", std::string(w2xyz) + "@1000", "<C,>@1000"} +
             cq(1000, "<D,G3AAA,TOM,99,500,22,160,>") + Strings{"<S,>@1000", "<S,>@1500"},
         {"K1ABC BOB 12", "G3AAA TOM 99"},
         "",
         {saveAtClose}},
        {"F3, F12, Enter: the revision opens on the row F3 logged",
         10,
         {press(Key::F1), untilQuiet(), type("K1ABC BOB 12"), press(Key::F3), press(Key::F12), press(Key::Enter),
          untilQuiet()},
         cq(0, k1abc) + Strings{"<C,>@500", "<M,TU,>@500", std::string(w2xyz) + "@1000", "<C,>@1000"},
         {"K1ABC BOB 12"},
         "",
         {},
         [](FastOperator& o) { EXPECT_EQ(o.world.dialogs.opened, Strings{"ReviseQso:K1ABC BOB 12"}); }},
        {"F3 queued behind the polls, F12, Enter: the revision waits for the row F3 logs",
         10,
         {click(Click::F1Button), type("K1ABC BOB 12"), press(Key::F3), press(Key::F12), press(Key::Enter),
          untilQuiet()},
         cq(0, k1abc) + polls(10) + Strings{"<C,>@5500", "<M,TU,>@5500", std::string(w2xyz) + "@6000",
                                             "<C,>@6000"},
         {"K1ABC BOB 12"},
         "",
         {},
         [](FastOperator& o) { EXPECT_EQ(o.world.dialogs.opened, Strings{"ReviseQso:K1ABC BOB 12"}); }},
        {"Enter 0.4 s before the end, queued behind F5: judged as pressed, the request counted",
         1,
         {press(Key::F1), untilQuiet(), ticks(59), press(Key::F5), type("K1ABC BOB 12"), press(Key::Enter),
          after(600), ticks(1), untilQuiet()},
         cq(0, k1abc) + Strings{"<C,>@500", "<M,CL?,>@500"},
         {"K1ABC BOB 12"},
         "The session is over",
         {},
         [](FastOperator& o) {
             // The 59 ticks leave one second. F5 starts at 500, the tick at 1100 ends the session
             // before the repeat due at 1250, and the queued Enter is still judged on what was
             // typed, so the QSO is logged.
             EXPECT_EQ(o.trainer.state().counters.callRequests, 1);
             const Strings& log = o.trainer.state().sessionLog;
             const auto stopped = std::find_if(log.begin(), log.end(), [](const std::string& line) {
                 // rfind from position 0 is a prefix test.
                 return line.rfind("Session stopped at: ", 0) == 0;
             });
             ASSERT_NE(stopped, log.end());
             // Only lines before the stop line are searched, so the QSO must be logged before the
             // closing summary.
             EXPECT_NE(std::find_if(log.begin(), stopped,
                                    [](const std::string& line) { return line.find("K1ABC") != std::string::npos; }),
                       stopped)
                 << "the QSO stands before the closing lines";
         }},
        {"a key queued behind the QSO that ends an extended session is dropped without a word",
         1,
         {[](FastOperator& o) { o.trainer.state().allowCompletion = true; }, press(Key::F1), untilQuiet(),
          type("K1ABC"), ticks(59), type(" BOB 12"), press(Key::F5), press(Key::Enter), press(Key::F6),
          untilQuiet()},
         cq(0, k1abc) + Strings{"<C,>@500", "<M,CL?,>@500", "<C,>@1250", "<M,TU,>@1250"},
         {"K1ABC BOB 12"},
         "The session is over",
         {},
         [](FastOperator& o) { EXPECT_TRUE(o.trainer.state().ended); }},
        {"the keyer hangs up during the polls: nothing more is sent, the QSO pressed is logged",
         10,
         {click(Click::F1Button), type("K1ABC BOB 12"), press(Key::Enter), press(Key::F7), after(1200), hangUp(),
          untilQuiet()},
         cq(0, k1abc) + polls(3),
         {"K1ABC BOB 12"},
         "",
         {}},
        {"CQ meets the hang-up: the caller after it and the queued keys send nothing",
         10,
         {hangUpOn("<M,CQ,>"), press(Key::F5), press(Key::F1), press(Key::F6), untilQuiet()},
         {"<M,CL?,>@0", "<C,>@750"},
         {},
         "",
         {}},
        {"a failed step drops its sequence; the queue goes on once the failure was shown",
         10,
         {failOn("<C,>"), press(Key::F5), press(Key::F6), untilQuiet()},
         {"<M,CL?,>@0", "failure shown: The keyer's port refused <C,>", "<M,NAME?,>@750", "<N,>@1500"},
         {},
         "",
         {"The keyer's port refused <C,>"}},
    };
    // Each row gets a fresh FastOperator, so no state carries between rows.
    for (const Interleaving& row : rows) {
        SCOPED_TRACE(row.name);
        FastOperator o;
        o.begin(row.minutes);
        for (const Event& event : row.events)
            event(o);
        EXPECT_EQ(o.timeline, row.timeline);
        EXPECT_EQ(o.loggedQsos(), row.logged);
        EXPECT_EQ(o.world.view.entry, row.entry);
        EXPECT_EQ(o.promptTexts(), row.prompts);
        // Every row must leave nothing running or queued.
        EXPECT_FALSE(o.world.sequencer.busy());
        if (row.alsoCheck)
            row.alsoCheck(o);
    }
}

} // namespace
} // namespace zpt
