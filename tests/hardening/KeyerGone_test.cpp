#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Trainer.h"
#include "app/TrainerFixture.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/PortConnection.h"
#include "keyer/PtyPair.h"
#include "session/SessionLog.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;

std::chrono::nanoseconds processCpuTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// A session on the real serial link: the trainer sends through the port
// connection and its reader thread to a pseudo-terminal, whose far end the test
// plays as the keyer and can pull away as a USB cable is pulled.
struct KeyerGone : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    // Declared before the connection, so it outlives the reader thread.
    test::UiQueue ui;
    std::unique_ptr<test::PtyPair> pty = std::make_unique<test::PtyPair>();
    PortConnection connection{PortConnectionSetup{world.prompts,
                                                  folder.file("CommRestart.rst"),
                                                  {folder.file("dev"), folder.file("tty"), folder.file("none")},
                                                  {},
                                                  ui.poster(),
                                                  10ms}};
    Trainer trainer{folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, connection, world.clock,
                                                world.sequencer, world.random}};

    KeyerGone()
    {
        connection.setDialogs(&world.dialogs);
        trainer.formCreate();
        test::givePlainOperator(trainer);
        connection.connect({pty->path(), "57600", "8", "1", "None"});
    }

    int messagesContaining(const std::string& words) const
    {
        int count = 0;
        for (const auto& asked : world.prompts.asked)
            count += asked.text.find(words) != std::string::npos;
        return count;
    }
};

TEST_F(KeyerGone, aKeyerThatGoesAwayMidSessionIsReportedOnceWithoutSpinningAndTheLogIsKept)
{
    trainer.state().openEnded = true;
    trainer.startSession();
    trainer.flow().keyEnter();
    ASSERT_NE(pty->read(4096, 1s).find("<M,"), std::string::npos) << "the keyer heard the session";
    world.prompts.asked.clear();
    const std::vector<std::string> logBefore = trainer.state().sessionLog;
    ASSERT_FALSE(logBefore.empty());

    // The cable is pulled. For a second the program has nothing to do: the
    // reader must notice and stop, not poll a dead device flat out.
    const auto cpuBefore = processCpuTime();
    pty->closeMaster();
    std::this_thread::sleep_for(1s);
    const auto cpuUsed = processCpuTime() - cpuBefore;
    RecordProperty("cpuMicrosecondsWhileGone",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(cpuUsed).count()));
    EXPECT_LT(cpuUsed, 400ms) << "CPU time used while the keyer was gone";
    ASSERT_TRUE(connection.thread() && connection.thread()->waitForLoopEnd(10s));

    // The operator carries on: the first command finds the keyer gone and
    // says so; the commands after it find no connection.
    for (int i = 0; i < 3; ++i) {
        trainer.flow().keyEnter();
        trainer.sessionTick();
        ui.runPosted();
    }
    EXPECT_EQ(messagesContaining("has gone away"), 1);
    EXPECT_EQ(connection.thread(), nullptr);
    EXPECT_TRUE(connection.connectEnabled());

    // Nothing of the session is lost, and it is saved as usual.
    const std::vector<std::string>& log = trainer.state().sessionLog;
    ASSERT_GE(log.size(), logBefore.size());
    EXPECT_TRUE(std::equal(logBefore.begin(), logBefore.end(), log.begin()));
    trainer.stopSession();
    world.dialogs.saveResult = folder.file("QX0Z-session.log");
    world.prompts.asked.clear();
    // What File > Save Session Log runs (the trainer's menu is wired to it elsewhere).
    EXPECT_EQ(saveSessionLog(trainer.state(), trainer.paths(), world.dialogs, world.prompts, world.clock),
              SaveOutcome::Saved);
    EXPECT_EQ(readLines(folder.file("QX0Z-session.log")), trainer.state().sessionLog);
    EXPECT_TRUE(trainer.state().logSaved);
    for (const auto& asked : world.prompts.asked)
        EXPECT_NE(asked.kind, "error") << asked.text;
}

TEST_F(KeyerGone, aHangUpIsToldAtOnceWithoutACommandAndConnectReachesTheNextPort)
{
    trainer.state().openEnded = true;
    trainer.startSession();
    trainer.flow().keyEnter();
    ASSERT_NE(pty->read(4096, 1s).find("<M,"), std::string::npos);
    world.prompts.asked.clear();

    // The far end hangs up and the operator types nothing: the notice comes all the same.
    const auto pulled = std::chrono::steady_clock::now();
    pty->closeMaster();
    auto noticed = pulled;
    while (messagesContaining("has gone away") == 0 && std::chrono::steady_clock::now() - pulled < 10s) {
        ui.runPosted();
        noticed = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(5ms);
    }
    RecordProperty("millisecondsToNotice",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(noticed - pulled).count()));
    ASSERT_EQ(messagesContaining("has gone away"), 1) << "no word of the lost keyer without a command";
    EXPECT_NE(world.prompts.asked[0].text.find(pty->path()), std::string::npos) << world.prompts.asked[0].text;
    EXPECT_EQ(connection.thread(), nullptr);
    EXPECT_TRUE(connection.connectEnabled());

    // The session goes on, and the loss is not told again.
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    trainer.sessionTick();
    trainer.flow().keyF1();
    ui.runPosted();
    EXPECT_EQ(messagesContaining("has gone away"), 1);
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);

    // Ports > Connect to another port: the next commands go there.
    test::PtyPair second;
    connection.connect({second.path(), "57600", "8", "1", "None"});
    ASSERT_NE(connection.thread(), nullptr);
    world.prompts.asked.clear();
    trainer.flow().keyF1();
    EXPECT_NE(second.read(4096, 2s).find("<M,CQ,>"), std::string::npos);
    ui.runPosted();
    EXPECT_TRUE(world.prompts.asked.empty()) << world.prompts.asked[0].text;
}

// The cable is pulled while the F1-CQ button's polls go out. Wired as the
// program wires it, the trainer drops the rest of the polls: the notice is the
// only window, whether the reader tells of the loss first or a poll meets it.
struct KeyerGoneDuringPolls : KeyerGone {
    KeyerGoneDuringPolls()
    {
        connection.setLostHandler([this] { trainer.keyerLost(); });
        trainer.state().openEnded = true;
        trainer.startSession();
        world.sequencer.holding = true;
        trainer.flow().buttonF1();
        world.sequencer.elapse();
        EXPECT_NE(pty->read(4096, 1s).find("<S,><S,>"), std::string::npos) << "two polls went out";
        world.prompts.asked.clear();
        world.dialogs.opened.clear();
        pty->closeMaster();
    }

    void expectOnlyTheNotice()
    {
        world.sequencer.finish();
        ui.runPosted();
        ASSERT_EQ(world.prompts.asked.size(), 1u) << world.prompts.asked.back().text;
        EXPECT_NE(world.prompts.asked[0].text.find("has gone away"), std::string::npos);
        EXPECT_TRUE(world.dialogs.opened.empty()) << "no port window";
        EXPECT_FALSE(world.sequencer.busy());
        EXPECT_EQ(trainer.phase(), SessionPhase::Started) << "the session goes on";
    }
};

TEST_F(KeyerGoneDuringPolls, toldByTheReaderTheRestOfThePollsIsDropped)
{
    const auto pulled = std::chrono::steady_clock::now();
    while (messagesContaining("has gone away") == 0 && std::chrono::steady_clock::now() - pulled < 10s) {
        ui.runPosted();
        std::this_thread::sleep_for(5ms);
    }
    expectOnlyTheNotice();
}

TEST_F(KeyerGoneDuringPolls, metByAPollTheRestOfThePollsIsDropped)
{
    ASSERT_TRUE(connection.thread() && connection.thread()->waitForLoopEnd(10s));
    expectOnlyTheNotice();
}

} // namespace
} // namespace zpt
