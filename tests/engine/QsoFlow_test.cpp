#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/TrainerFixture.h"
#include "engine/QsoFlow.h"

namespace zpt {
namespace {

using test::ms;
using Strings = std::vector<std::string>;

struct QsoFlowTest : test::TrainerFixture {
    QsoFlow& flow() { return trainer.flow(); }
};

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
        EXPECT_EQ(enterActionFor(r.entry, false), r.beforeExchange) << static_cast<int>(r.entry);
        EXPECT_EQ(enterActionFor(r.entry, true), r.afterExchange) << static_cast<int>(r.entry);
    }
}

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
    trainer.state().exchangeSent = true;
    flow().keyF1();
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<C,>"}));
    EXPECT_EQ(offsetsMs(), (std::vector<long>{0, 0, 500}));
    EXPECT_EQ(trainer.state().profile.callerCall, "K1ABC");
    EXPECT_EQ(trainer.state().nextCallerIndex, 1);
    EXPECT_EQ(trainer.state().counters.callersSent, 1);
    EXPECT_FALSE(trainer.state().exchangeSent);
}

TEST_F(QsoFlowTest, enterOnAnEmptyFieldDuringASessionCallsCq)
{
    startSession(10);
    flow().keyEnter();
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<C,>"}));
}

TEST_F(QsoFlowTest, f1ButtonPollsTheKeyerTenTimesBeforeTheCall)
{
    startSession(10);
    trainer.state().exchangeSent = true;
    flow().buttonF1();
    Strings expected{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>"};
    std::vector<long> at{0, 0};
    for (int i = 0; i < 10; ++i) {
        expected.push_back("<S,>");
        at.push_back(500L * i);
    }
    expected.push_back("<C,>");
    at.push_back(5500);
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(offsetsMs(), at);
    EXPECT_TRUE(trainer.state().exchangeSent) << "the button leaves the flag alone";
    EXPECT_GE(world.view.focusCount, 1);
}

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

TEST_F(QsoFlowTest, f1KeyWithoutACqMessageSaysSoBeforeAnyGuard)
{
    startSession(10);
    trainer.state().profile.preparedCq.clear();
    trainer.state().ended = true;
    flow().keyF1();
    EXPECT_EQ(promptTexts(), Strings{"ERROR:CQ message not defined -- use Setup | Operator Info"});
    EXPECT_TRUE(commands().empty());
}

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

TEST_F(QsoFlowTest, f2WithoutACallInTheEntrySendsNothingButStillWaits)
{
    startSession(10);
    world.view.entry = "BOB";
    flow().keyF2();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(world.sequencer.waits, (std::vector<ms>{ms(500)}));
    EXPECT_FALSE(trainer.state().exchangeSent);
}

TEST_F(QsoFlowTest, anEmptyExchangeMessageIsReportedAndTheWorkedCallStillFollows)
{
    startSession(10);
    trainer.state().profile.preparedExchange.clear();
    world.view.entry = "K1ABC";
    flow().keyF2();
    EXPECT_EQ(promptTexts(), Strings{"ERROR:Exchange message not defined -- use Setup | Operator Info"});
    EXPECT_EQ(commands(), Strings{"<X,K1ABC,>"});
}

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

TEST_F(QsoFlowTest, requestsSendTheirMessageAndThreeQuartersOfASecondLaterTheRepeat)
{
    struct Case {
        const char* name;
        void (QsoFlow::*key)();
        void (QsoFlow::*button)();
        Strings sent;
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
        EXPECT_EQ(trainer.state().counters.*(c.count), 2) << c.name;
    }
}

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

TEST_F(QsoFlowTest, guardedKeysOnlySayTheSessionHasEndedOrIsPaused)
{
    const std::pair<const char*, std::function<void(QsoFlow&)>> keys[] = {
        {"F1", [](QsoFlow& f) { f.keyF1(); }}, {"F2", [](QsoFlow& f) { f.keyF2(); }},
        {"F3", [](QsoFlow& f) { f.keyF3(); }}, {"F5", [](QsoFlow& f) { f.keyF5(); }},
        {"F6", [](QsoFlow& f) { f.keyF6(); }}, {"F7", [](QsoFlow& f) { f.keyF7(); }},
        {"F8", [](QsoFlow& f) { f.keyF8(); }}, {"Enter", [](QsoFlow& f) { f.keyEnter(); }},
    };
    world.view.entry = "K1ABC BOB 12";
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
    EXPECT_EQ(trainer.phase(), SessionPhase::Idle);
}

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

TEST_F(QsoFlowTest, noCallerIsSentWhileTheSessionClockIsOff)
{
    flow().keyF1();
    EXPECT_EQ(commands(), Strings{"<M,CQ,>"});
}

TEST_F(QsoFlowTest, aCallerWithTheOperatorsOwnCallIsSkipped)
{
    trainer.state().callerMessages[1] = "<D,qx0z,ME,1,600,25,200,>";
    startSession(10);
    flow().sendNextCaller();
    flow().sendNextCaller();
    EXPECT_EQ(commands(), (Strings{"<D,K1ABC,BOB,12,600,25,200,>", "<D,G3AAA,TOM,99,500,22,160,>"}));
}

TEST_F(QsoFlowTest, callersWrapAroundAtTheEndOfTheList)
{
    startSession(10);
    for (int i = 0; i < 4; ++i)
        flow().sendNextCaller();
    EXPECT_EQ(commands().back(), "<D,K1ABC,BOB,12,600,25,200,>");
    EXPECT_EQ(trainer.state().counters.callersSent, 4);
}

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

TEST_F(QsoFlowTest, anEmptyPoolWarnsThatTheSetupIsIncomplete)
{
    startSession(10);
    trainer.state().callerMessages.clear();
    flow().sendNextCaller();
    ASSERT_EQ(world.prompts.asked.size(), 1u);
    EXPECT_EQ(world.prompts.asked[0].title, "Warning");
    EXPECT_EQ(world.prompts.asked[0].text, "Pool setup is incomplete \r\nRedo Operator Info and Session Config");
}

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
    world.sequencer.holding = true;
    flow().buttonF1();
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<S,>"}));
    world.view.entry = "K1ABC";
    flow().keyEnter();
    flow().keyF7();
    EXPECT_EQ(commands().size(), 3u) << "nothing of the queued keys goes out before the sequence ends";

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
    EXPECT_EQ(trainer.state().counters.numberRequests, 1);
}

TEST_F(QsoFlowTest, lettersTypedDuringTheExchangeWaitFollowTheBlankAndLeaveTheWorkedCallAlone)
{
    startSession(10);
    world.sequencer.holding = true;
    world.view.entry = "K1ABC";
    flow().keyF2();
    world.view.entry = "K1ABCBO";
    world.sequencer.finish();
    EXPECT_EQ(commands(), (Strings{"<M,K1ABC 5NN,>", "<X,K1ABC,>"}));
    EXPECT_EQ(world.view.entry, "K1ABC BO");
}

TEST_F(QsoFlowTest, controlButtonsPressedDuringASequenceActWhenItEnds)
{
    startSession(10);
    world.sequencer.holding = true;
    flow().keyF1();
    trainer.queue(&Trainer::stopSession);
    EXPECT_TRUE(trainer.sessionTimerRunning());
    world.sequencer.finish();
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<C,>"}));
    EXPECT_FALSE(trainer.sessionTimerRunning());
}

} // namespace
} // namespace zpt
