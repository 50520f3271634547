/*
 * Checks the session state machine through TrainerFixture's trainer. controlsFor and
 * timeBoxColourFor map each SessionPhase to the enabled buttons and the time box colour.
 * startSession, pauseSession, resumeSession and stopSession move the phase, while the fake world
 * records the view, the keyer commands sent, and the dialogs and prompts shown. Each sessionTick
 * stands for one second and counts a timed session down to Over or an open-ended one up. The
 * completion allowance, the start-up dialog order, the kept start-up answers and the resets done
 * at each start are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/TrainerFixture.h"
#include "core/DateTime.h"
#include "session/SessionClock.h"

namespace zpt {
namespace {

using Strings = std::vector<std::string>;

struct SessionTest : test::TrainerFixture {
    // Calls sessionTick even when the view's timer is off, so the tests can also check that such
    // ticks change nothing.
    void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            trainer.sessionTick();
    }
    const Strings& log() { return trainer.state().sessionLog; }
};

TEST(SessionControls, followTheTableOfEveryPhase)
{
    struct Row {
        SessionPhase phase;
        ControlStates controls; // start, pause, resume, stop, entry group, F1-F8, F12
        TimeBoxColour colour;
    };
    // Paused allows only resume and stop, and greys the entry group and every function key.
    // Stopped and Over allow only start.
    const Row rows[] = {
        {SessionPhase::Idle, {true, false, false, false, true, false, true}, TimeBoxColour::Normal},
        {SessionPhase::Started, {false, true, false, true, true, true, true}, TimeBoxColour::Running},
        {SessionPhase::Resumed, {false, true, false, true, true, true, true}, TimeBoxColour::Running},
        {SessionPhase::Paused, {false, false, true, true, false, false, false}, TimeBoxColour::Paused},
        {SessionPhase::Stopped, {true, false, false, false, false, false, false}, TimeBoxColour::Ended},
        {SessionPhase::Over, {true, false, false, false, false, false, false}, TimeBoxColour::Ended},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(controlsFor(r.phase), r.controls) << static_cast<int>(r.phase);
        // The F12 key works wherever the entry field does: the button says the same.
        EXPECT_EQ(r.controls.editLog, r.controls.entryGroup) << static_cast<int>(r.phase);
        EXPECT_EQ(timeBoxColourFor(r.phase), r.colour) << static_cast<int>(r.phase);
    }
}

TEST(SessionClockText, showsMinutesAndSecondsOfTheRemainingTime)
{
    // The remaining time shows minutes and seconds only; 3599 s shows as 59:59.
    EXPECT_EQ(remainingTimeText(59), "00:59");
    EXPECT_EQ(remainingTimeText(3599), "59:59");
    EXPECT_EQ(remainingTimeText(0), "00:00");
    EXPECT_EQ(remainingTimeText(30), "00:30");
}

TEST(SessionClockText, countsAnOpenEndedSessionUpWithHoursWhenThereAreAny)
{
    // Hours appear from 3600 s onward; 36061 s is 10 h 1 min 1 s.
    EXPECT_EQ(elapsedTimeText(0), "00:00");
    EXPECT_EQ(elapsedTimeText(61), "01:01");
    EXPECT_EQ(elapsedTimeText(3599), "59:59");
    EXPECT_EQ(elapsedTimeText(3600), "1:00:00");
    EXPECT_EQ(elapsedTimeText(36061), "10:01:01");
}

TEST_F(SessionTest, walksThroughThePhasesWithTheirControlsColoursTimerAndFlags)
{
    // Before any start the controls are Idle's and no session timer runs.
    EXPECT_EQ(world.view.controls, controlsFor(SessionPhase::Idle));
    EXPECT_FALSE(world.view.sessionTimer);

    trainer.startSession();
    EXPECT_EQ(world.view.controls, controlsFor(SessionPhase::Started));
    EXPECT_EQ(world.view.colour, TimeBoxColour::Running);
    EXPECT_TRUE(world.view.sessionTimer);
    EXPECT_FALSE(trainer.state().paused || trainer.state().ended);

    trainer.pauseSession();
    EXPECT_EQ(world.view.controls, controlsFor(SessionPhase::Paused));
    EXPECT_EQ(world.view.colour, TimeBoxColour::Paused);
    EXPECT_FALSE(world.view.sessionTimer);
    EXPECT_TRUE(trainer.state().paused);

    trainer.resumeSession();
    EXPECT_EQ(world.view.controls, controlsFor(SessionPhase::Resumed));
    EXPECT_EQ(world.view.colour, TimeBoxColour::Running);
    EXPECT_TRUE(world.view.sessionTimer);
    EXPECT_FALSE(trainer.state().paused);

    trainer.pauseSession();
    // Stop is reached here from the paused phase.
    trainer.stopSession();
    EXPECT_EQ(world.view.controls, controlsFor(SessionPhase::Stopped));
    EXPECT_EQ(world.view.colour, TimeBoxColour::Ended);
    EXPECT_FALSE(world.view.sessionTimer);
    EXPECT_TRUE(trainer.state().paused) << "stop leaves the paused flag until the next start";
    EXPECT_FALSE(trainer.state().ended);
    EXPECT_EQ(world.view.entry, "") << "stop writes nothing into the entry field";

    // A fresh start is what clears the paused flag left by the stop.
    trainer.startSession();
    EXPECT_FALSE(trainer.state().paused);
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
}

TEST_F(SessionTest, buttonsThatAreGreyedDoNothing)
{
    // In Idle, pause, resume and stop are all ignored and nothing is logged.
    trainer.pauseSession();
    trainer.resumeSession();
    trainer.stopSession();
    EXPECT_EQ(trainer.phase(), SessionPhase::Idle);
    EXPECT_TRUE(log().empty());
    startSession(10);
    // A second start and a resume while running send no commands and leave the phase Started.
    trainer.startSession();
    trainer.resumeSession();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
}

TEST_F(SessionTest, startBeginsTheLogSendsQrlAndResetsTheCounters)
{
    // Stale counters, a stale log, an entry, a row and a box text are planted to show which of
    // them a start clears.
    trainer.state().counters.totalPoints = 40;
    trainer.state().counters.pitchMinimum = 300;
    trainer.state().sessionLog = {"old"};
    world.view.entry = "leftover";
    world.view.rows.push_back({});
    world.view.remaining = "03:00";
    trainer.state().openEnded = false;
    trainer.state().sessionMinutes = 10;
    trainer.startSession();
    EXPECT_EQ(commands(), Strings{"<M,QRL?,>"});
    // The log restarts with the start line naming the length and contest, then the contest's
    // header.
    EXPECT_EQ(log(), (Strings{"Session of 10 minute duration started at: 2026-12-15 1405 for Vexil ZPT",
                              logHeaderLine(Contest::VexilZpt)}));
    // 10 minutes is 600 s of countdown.
    EXPECT_EQ(trainer.state().remainingSeconds, 600);
    EXPECT_EQ(trainer.state().counters.totalPoints, 0);
    // The pitch minimum is reset to its starting value of 2000 so that a lower pitch can replace
    // it.
    EXPECT_EQ(trainer.state().counters.pitchMinimum, 2000u);
    EXPECT_EQ(world.view.entry, "");
    EXPECT_TRUE(world.view.rows.empty());
    EXPECT_EQ(world.view.remaining, "03:00") << "the box keeps its text until the first tick";
}

TEST_F(SessionTest, anOpenEndedSessionSaysSoAndUsesTheContestsHeader)
{
    // The lowercase contest name is enough to select the ARRL header once it is applied to the
    // window. A length of 0 makes the session open-ended.
    trainer.state().contestName = "arrl dx cw";
    trainer.applyContestToWindow();
    startSession(0);
    trainer.startSession();
    EXPECT_EQ(log().front().rfind("Open-ended session started at: 2026-12-15 1405", 0), 0u);
    EXPECT_EQ(log()[1], logHeaderLine(Contest::ArrlDxCw));
}

TEST_F(SessionTest, aOneMinuteSessionTicksDownToItsEnd)
{
    // One minute is 60 ticks: the first shows 00:59 and the 60th reaches 00:00 and ends the
    // session.
    startSession(1);
    tick(1);
    EXPECT_EQ(world.view.remaining, "00:59");
    EXPECT_EQ(world.view.colour, TimeBoxColour::Running);
    tick(58);
    EXPECT_EQ(world.view.remaining, "00:01");
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    tick(1);
    EXPECT_EQ(world.view.remaining, "00:00");
    EXPECT_EQ(trainer.phase(), SessionPhase::Over);
    EXPECT_TRUE(trainer.state().ended);
    EXPECT_FALSE(world.view.sessionTimer);
    EXPECT_EQ(world.view.colour, TimeBoxColour::Ended);
    EXPECT_EQ(world.view.controls, controlsFor(SessionPhase::Over));
    EXPECT_EQ(world.view.entry, "The session is over");
    // Running out of time writes the stop line exactly once.
    EXPECT_EQ(std::count_if(log().begin(), log().end(),
                            [](const std::string& l) { return l.rfind("Session stopped at: ", 0) == 0; }),
              1);
    tick(1);
    EXPECT_EQ(world.view.remaining, "00:00") << "no tick runs once the clock is off";
}

TEST_F(SessionTest, aSixtyMinuteSessionShowsFiftyNineFiftyNineAtItsFirstTick)
{
    startSession(60);
    tick(1);
    // The first tick of 3600 s leaves 3599, shown as 59:59.
    EXPECT_EQ(world.view.remaining, "59:59");
}

TEST_F(SessionTest, theCompletionAllowanceGivesThirtySecondsAndJudgingEndsTheSession)
{
    trainer.state().allowCompletion = true;
    startSession(1);
    // F1 brings a caller, so there is a QSO for judging to finish.
    trainer.flow().keyF1();
    tick(58);
    world.view.entry = "K1ABC BOB";
    tick(1);
    EXPECT_EQ(world.view.remaining, "00:01");
    // The tick that would reach zero finds text in the entry and grants 30 more seconds instead of
    // ending.
    tick(1);
    EXPECT_EQ(world.view.remaining, "00:30");
    EXPECT_TRUE(trainer.state().sessionExtended);
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    world.view.entry = "K1ABC BOB 12";
    clearRecords();
    // Judging the last QSO inside the allowance ends the session at once and sends only TU, with
    // no new caller.
    trainer.flow().keyEnter();
    EXPECT_EQ(trainer.phase(), SessionPhase::Over);
    EXPECT_EQ(trainer.state().remainingSeconds, 0);
    EXPECT_EQ(world.view.entry, "The session is over");
    EXPECT_EQ(commands(), Strings{"<M,TU,>"}) << "no caller after the last QSO";
    EXPECT_EQ(world.view.rows.size(), 1u);
}

TEST_F(SessionTest, theAllowanceRunsOutLikeAnyClock)
{
    trainer.state().allowCompletion = true;
    startSession(1);
    world.view.entry = "K1ABC";
    // Text sits in the entry as the minute runs out, so the allowance starts.
    tick(59);
    tick(30);
    EXPECT_EQ(world.view.remaining, "00:01");
    EXPECT_EQ(trainer.phase(), SessionPhase::Started) << "granted again at 00:01 while text is there";
    world.view.entry = " \t";
    tick(1);
    EXPECT_EQ(world.view.remaining, "00:30");
    // The thirty granted seconds run out, and the session ends without any judging.
    tick(30);
    EXPECT_EQ(trainer.phase(), SessionPhase::Over);
}

TEST_F(SessionTest, noAllowanceForABlankEntryOrWhenNotChosen)
{
    // The allowance needs the option chosen and text that is not just blanks: spaces alone count
    // as empty, and text without the option is ignored.
    for (const bool allow : {true, false}) {
        trainer.state().allowCompletion = allow;
        startSession(1);
        world.view.entry = allow ? "  " : "K1ABC";
        tick(60);
        EXPECT_EQ(trainer.phase(), SessionPhase::Over) << allow;
        EXPECT_FALSE(trainer.state().sessionExtended);
    }
}

TEST_F(SessionTest, pauseAndResumeKeepTheClockAndAreLogged)
{
    startSession(5);
    // 300 − 103 = 197 s, shown as 03:17.
    tick(103);
    EXPECT_EQ(world.view.remaining, "03:17");
    trainer.pauseSession();
    // While paused the fake clock moves on a minute and five ticks arrive. Neither touches the
    // countdown, but the resume line is stamped a minute later.
    world.clock.advance(std::chrono::minutes(1));
    tick(5);
    trainer.resumeSession();
    EXPECT_EQ(trainer.state().remainingSeconds, 197);
    tick(1);
    EXPECT_EQ(world.view.remaining, "03:16");
    EXPECT_EQ(log()[2], "Session paused at: 2026-12-15 1405");
    EXPECT_EQ(log()[3], "Session resumed at: 2026-12-15 1406");
}

TEST_F(SessionTest, stopClosesTheLogWithoutEndingTheSessionFlag)
{
    startSession(5);
    // Stop writes the stop line but leaves ended false, so F5 still sends CL? and a clear.
    trainer.stopSession();
    // The stop line is followed by the score card and the pool block.
    EXPECT_NE(std::find(log().begin(), log().end(), "Session stopped at: 2026-12-15 1405"), log().end());
    EXPECT_FALSE(trainer.state().ended);
    trainer.flow().keyF5();
    EXPECT_EQ(commands(), (Strings{"<M,CL?,>", "<C,>"})) << "stopped, not ended: the keys still send";
}

TEST_F(SessionTest, anOpenEndedSessionCountsUpAndKeepsSendingCallersUntilStop)
{
    startSession(0);
    // 3725 s counts up to 1:02:05. An open-ended session never turns to Over by itself.
    tick(3725);
    EXPECT_EQ(world.view.remaining, "1:02:05");
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    trainer.flow().keyF1();
    // F1 sends CQ, then a caller line, then <C,>.
    EXPECT_EQ(commands(), (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<C,>"}));
    trainer.stopSession();
    EXPECT_EQ(trainer.phase(), SessionPhase::Stopped);
}

TEST_F(SessionTest, aTimedSessionWithNoTimeEndsAtItsFirstTick)
{
    // A timed session with zero minutes has nothing to count down, so its first tick ends it.
    trainer.state().openEnded = false;
    trainer.state().sessionMinutes = 0;
    trainer.startSession();
    tick(1);
    EXPECT_EQ(trainer.phase(), SessionPhase::Over);
}

TEST_F(SessionTest, startOffersToSaveAnUnsavedLogOnlyOnce)
{
    startSession(5);
    // With unsaved QSOs the next start warns first. Once logSaved is set, a later start asks
    // nothing.
    trainer.state().unsavedQsos = true;
    trainer.stopSession();
    clearRecords();
    trainer.startSession();
    ASSERT_FALSE(world.prompts.asked.empty());
    EXPECT_EQ(world.prompts.asked[0].title, "Warning");
    EXPECT_EQ(world.prompts.asked[0].text, "Do you want to save the current log?");
    trainer.stopSession();
    trainer.state().logSaved = true;
    clearRecords();
    trainer.startSession();
    EXPECT_TRUE(world.prompts.asked.empty());
}

TEST_F(SessionTest, theFirstStartShowsEveryDialogAndLaterStartsSkipTheContest)
{
    trainer.startSession();
    // Only the first start offers the contest selection; later starts begin at the user setup.
    EXPECT_EQ(world.dialogs.opened, (Strings{"SelectContest", "SetupUser", "ConfigSession", "ImportMembers"}));
    trainer.stopSession();
    clearRecords();
    trainer.startSession();
    EXPECT_EQ(world.dialogs.opened, (Strings{"SetupUser", "ConfigSession", "ImportMembers"}));
}

TEST_F(SessionTest, aContestChosenAtTheFirstStartShowsEachFollowingWindowOnce)
{
    // Whether the import is used or cancelled, the same start does not offer it again.
    for (const bool poolUsed : {true, false}) {
        // Each round recreates the form so that its start counts as a first start again.
        trainer.formCreate();
        test::givePlainOperator(trainer);
        clearRecords();
        world.dialogs.selectContestResult = "ARRL DX CW";
        world.dialogs.importResult.reset();
        if (poolUsed)
            world.dialogs.importResult = folder.file("pool.txt");
        trainer.startSession();
        // A contest chosen at the first start changes the order: import comes right after the
        // contest, then the session config and the user setup, each shown once.
        EXPECT_EQ(world.dialogs.opened, (Strings{"SelectContest", "ImportMembers", "ConfigSession", "SetupUser"}))
            << "pool used: " << poolUsed;
        EXPECT_EQ(trainer.phase(), SessionPhase::Started);
        trainer.stopSession();
    }
}

TEST_F(SessionTest, aNewSessionForgetsTheLastCallerOfTheSessionBefore)
{
    startSession(5);
    trainer.flow().keyF1();
    trainer.state().exchangeSent = true;
    trainer.state().profile.prefilledName = "BOB";
    trainer.stopSession();
    startSession(5);

    // A new start clears the last caller, the prefilled name and the exchangeSent flag.
    EXPECT_TRUE(trainer.state().profile.callerCall.empty());
    EXPECT_TRUE(trainer.state().profile.prefilledName.empty());
    EXPECT_FALSE(trainer.state().exchangeSent);
    world.view.entry = "K1ABC BOB 12";
    // F3 with no caller judges nothing, so no row is added and the log holds only the start line
    // and the header.
    trainer.flow().keyF3();
    EXPECT_TRUE(world.view.rows.empty()) << "F3 before the first CQ has no caller to be judged against";
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(SessionTest, keptStartUpAnswersAreUsedOnceInsteadOfTheirDialogs)
{
    // The restart file supplies the session answers. With every keep flag set, only the Connect
    // dialog opens: 15 minutes gives 900 s, and RUBBER_CLOCK=YES turns on the completion
    // allowance.
    folder.write("ConfigRestart.rst",
                 "SESSION_DURATION=15\r\nOPEN_ENDED=NO\r\nRANDOM_CALLERS=NO\r\nPREFILL_BONUS=NO\r\nRUBBER_CLOCK=YES\r\n");
    trainer.state().startup = StartupAnswers{true, true, true, true, true};
    trainer.startSession();
    EXPECT_EQ(world.dialogs.opened, Strings{"Connect"});
    EXPECT_EQ(trainer.state().remainingSeconds, 900);
    EXPECT_TRUE(trainer.state().allowCompletion);
    EXPECT_EQ(world.view.remainingLabel, "Remain(mins:secs)");
    // The session and pool answers are used once and then cleared, while the contest answer is
    // kept.
    EXPECT_FALSE(trainer.state().startup.keepSession || trainer.state().startup.keepPool);
    EXPECT_TRUE(trainer.state().startup.keepContest);
}

TEST_F(SessionTest, aContestAppliedWithoutANewPoolRebuildsTheCallersAtStart)
{
    trainer.state().startup.keepContest = true;
    trainer.state().startup.keepPool = true;
    // A contest change with the pool kept still opens the import at the end of the start, to
    // rebuild the callers.
    trainer.state().contestChanged = true;
    trainer.startSession();
    EXPECT_EQ(world.dialogs.opened.back(), "ImportMembers");
}

TEST_F(SessionTest, randomCallersReverseTheCallerMessagesAtStart)
{
    trainer.state().randomCallers = true;
    trainer.startSession();
    // With random callers on, the start reverses the caller messages, so the front one becomes
    // this caller line.
    EXPECT_EQ(trainer.state().callerMessages.front(), "<D,G3AAA,TOM,99,500,22,160,>");
}

TEST_F(SessionTest, applyingTheConfigurationDuringASessionRestartsTheCountdown)
{
    startSession(5);
    tick(10);
    SessionConfig config;
    config.duration = "15";
    world.dialogs.configResult = config;
    // Applying a 15-minute length mid-session restarts the countdown at 900 s, so the next tick
    // shows 14:59 and the ten seconds already run are not subtracted.
    trainer.configureSession();
    tick(1);
    EXPECT_EQ(world.view.remaining, "14:59");
}

} // namespace
} // namespace zpt
