/*
 * Tests the quick start offered to a new user. In a folder holding only the sample member list, a
 * Yes to the offer, one operator form and one Enter leave a running session that has sent a CQ and
 * a first caller. QuickStartFixture copies the sample list into a temporary folder and builds a
 * Trainer on fake seams. It counts soft-keyer connect calls through a callback whose result a test
 * can flip, and it scripts the SetupUser dialog so a real operator form is filled and applied. The
 * tests cover accepting, declining, cancelling the operator window, folders that do not qualify,
 * and a soft keyer that fails to open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/FirstRun.h"
#include "app/Trainer.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "settings/OperatorInfo.h"

namespace zpt {
namespace {

// A new user's program folder: the shipped sample member list and nothing else.
struct QuickStartFixture : ::testing::Test {
    // Declared before trainer because trainer's initializer reads folder.path() and world, and
    // members are built in declaration order.
    test::TempFolder folder;
    test::FakeWorld world;
    Trainer trainer{folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer, world.clock,
                                                world.sequencer, world.random}};
    // Each call of the connect callback adds one here; tests expect 1 after an accepted offer and
    // 0 after a declined or cancelled one.
    int softKeyerConnects = 0;
    // Returned by the connect callback; setting it to false makes the soft keyer fail to open.
    bool softKeyerOpens = true;

    QuickStartFixture()
    {
        // Copies the real sample list from the source tree, so the folder looks like a fresh
        // install with no settings files.
        folder.write("Sample-Vexil-Members.csv", readWholeFile(ZPT_SOURCE_DIR "/data/Sample-Vexil-Members.csv"));
        trainer.attachSoftKeyerConnect([this] {
            ++softKeyerConnects;
            return softKeyerOpens;
        });
        // The operator window as a new user meets it: only call, name and number typed.
        world.dialogs.setupUserResult = true;
        // Runs when the fake dialog opens SetupUser. It drives a real OperatorInfoForm on the path
        // and contest the trainer handed over, so the settings written are the ones a typing user
        // would produce.
        world.dialogs.onSetupUser = [this] {
            OperatorInfoForm form;
            form.setup(world.dialogs.setupUserPath, world.dialogs.setupUserContest);
            form.activate();
            // Defaults are offered before typing, so fields the user leaves alone keep what
            // offerDefaults filled in.
            form.offerDefaults();
            form.info().userCall = "QX0Z";
            // Each typed value is followed by the matching change handler, as the form's edit
            // events would call it.
            form.callChanged();
            form.info().userName = "JOHN";
            form.info().userNumber = "1234";
            form.nameOrNumberChanged();
            // An ASSERT inside the lambda returns only from the lambda, so a failure here skips
            // apply and the offer then sees an unapplied form.
            ASSERT_EQ(form.missingFields(), std::vector<std::string>{});
            form.apply();
        };
    }

    // Keeps only commands that start with "<D,", which is the caller-message form; rfind at
    // position 0 is a starts-with test.
    std::vector<std::string> callerCommands() const
    {
        std::vector<std::string> out;
        for (const auto& c : world.keyer.commands())
            if (c.rfind("<D,", 0) == 0)
                out.push_back(c);
        return out;
    }
};

TEST_F(QuickStartFixture, aNewUserHearsTheFirstCallerAfterThreeChoicesAndOneTypedForm)
{
    // A single queued answer: the Yes to the quick-start offer.
    world.prompts.answers = {true};
    trainer.formCreate();
    // A folder that was never set up has no stored settings to ask about, so formCreate asks
    // nothing.
    EXPECT_TRUE(world.prompts.asked.empty()) << "the start-up itself still asks nothing";

    // offerQuickStart returns true only when the offer, the form and the soft-keyer connection all
    // succeed. The session is then Started, but no caller has been sent yet.
    ASSERT_TRUE(trainer.offerQuickStart());      // choice 1: Yes to the offer
    // The one typed form (call, name, number) closed by Apply: choice 2.
    EXPECT_EQ(world.dialogs.opened, std::vector<std::string>{"SetupUser"});
    ASSERT_EQ(world.prompts.asked.size(), 1u) << world.prompts.asked.back().text;
    EXPECT_EQ(world.prompts.asked[0].title, "Start Practising");
    EXPECT_EQ(softKeyerConnects, 1);
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    EXPECT_TRUE(callerCommands().empty());

    // With the entry field empty, Enter sends the prepared CQ, and exactly one caller message
    // follows.
    trainer.flow().keyEnter();                    // choice 3: Enter in the empty entry field calls CQ
    const auto callers = callerCommands();
    ASSERT_EQ(callers.size(), 1u);
    const auto sent = world.keyer.commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), trainer.state().profile.preparedCq), sent.end());
    // The prepared CQ is built from the call typed into the form.
    EXPECT_NE(trainer.state().profile.preparedCq.find("CQ ZPT QX0Z"), std::string::npos);

    // Nothing else was shown on the way.
    EXPECT_EQ(world.dialogs.opened, std::vector<std::string>{"SetupUser"});
    EXPECT_EQ(world.prompts.asked.size(), 1u);

    // A ten-minute session of callers from the sample list, every choice stored for its window.
    EXPECT_EQ(trainer.state().sessionMinutes, 10u);
    EXPECT_FALSE(trainer.state().openEnded);
    EXPECT_EQ(trainer.state().callersToSend.size(), 55u) << "every member of the sample list";
    // Settings files use CRLF line ends. The import settings point at the sample list and at a
    // pool file in the program folder, so a later start can offer to keep them.
    EXPECT_EQ(readWholeFile(folder.file("ImportMembersRestart.rst")),
              "MEMBERS_SOURCE=" + folder.file("Sample-Vexil-Members.csv") + "\r\nSAVE_IMPORT_TO=" +
                  folder.file("CallersSourceData.txt") +
                  "\r\nNUM_CALLERS=100\r\nCALLERS_PITCH_LIMIT=100\r\nCALLERS_MIN_SPEED=20\r\n"
                  "CALLERS_MAX_SPEED=30\r\nCALLERS_MIN_VOLUME=50\r\nCALLERS_MAX_VOLUME=100\r\n");
    EXPECT_EQ(readWholeFile(folder.file("ConfigRestart.rst")),
              "SESSION_DURATION=10\r\nOPEN_ENDED=NO\r\nRANDOM_CALLERS=NO\r\nPREFILL_BONUS=NO\r\nRUBBER_CLOCK=YES\r\n");
    // The pitch was never typed, so this value comes from what the form offered as defaults.
    EXPECT_EQ(trainer.state().profile.operatorPitch, "600");
}

TEST_F(QuickStartFixture, decliningLeavesTheOrdinaryFirstStart)
{
    // The queued No declines the offer.
    world.prompts.answers = {false};
    trainer.formCreate();
    EXPECT_FALSE(trainer.offerQuickStart());
    EXPECT_TRUE(world.dialogs.opened.empty());
    EXPECT_EQ(softKeyerConnects, 0);
    // firstStart still being true shows the folder still counts as never set up.
    EXPECT_TRUE(firstStart(trainer.paths())) << "nothing was written";

    trainer.startSession();
    ASSERT_FALSE(world.dialogs.opened.empty());
    // An ordinary start in an unset folder begins with the contest selection.
    EXPECT_EQ(world.dialogs.opened.front(), "SelectContest");
}

TEST_F(QuickStartFixture, aCancelledOperatorWindowWritesNothingAndStartsNothing)
{
    world.prompts.answers = {true};
    // The dialog reports cancel and no form is filled, so the offer fails before any soft-keyer
    // connection or import.
    world.dialogs.setupUserResult = false;
    world.dialogs.onSetupUser = nullptr;
    trainer.formCreate();
    EXPECT_FALSE(trainer.offerQuickStart());
    EXPECT_EQ(trainer.phase(), SessionPhase::Idle);
    EXPECT_TRUE(firstStart(trainer.paths()));
    // This is the pool file the accepted case would import to; its absence shows that no import
    // ran.
    EXPECT_FALSE(fileExists(folder.file("CallersSourceData.txt")));
    EXPECT_EQ(softKeyerConnects, 0);
}

TEST_F(QuickStartFixture, isOfferedOnlyInAFolderNeverSetUpThatHoldsTheSampleList)
{
    struct Case {
        const char* what;
        const char* fileWritten;   // a settings file from an earlier run
        bool removeSample;
    };
    // Five cases each leave one stored settings file, and one case removes the sample list. Any of
    // them alone must stop the offer.
    const Case cases[] = {
        {"a stored contest", "ContestRestart.rst", false},
        {"a stored port", "CommRestart.rst", false},
        {"a stored operator", "UserRestart.rst", false},
        {"stored import choices", "ImportMembersRestart.rst", false},
        {"stored session settings", "ConfigRestart.rst", false},
        {"no sample list", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder and fakes, so files from one case never reach the next.
        test::TempFolder here;
        test::FakeWorld w;
        w.prompts.answers = {true};
        if (!c.removeSample)
            here.write("Sample-Vexil-Members.csv", "K1ABC,BOB,12\r\n");
        if (c.fileWritten)
            here.write(c.fileWritten, "");
        Trainer t(here.path(), TrainerSeams{w.view, w.prompts, w.dialogs, w.keyer, w.clock, w.sequencer, w.random});
        t.formCreate();
        // Prompts from formCreate are cleared, so the check below shows that offerQuickStart
        // itself asks nothing.
        w.prompts.asked.clear();
        EXPECT_FALSE(t.offerQuickStart());
        EXPECT_TRUE(w.prompts.asked.empty());
        EXPECT_TRUE(w.dialogs.opened.empty());
    }
}

TEST_F(QuickStartFixture, aSoftKeyerThatDoesNotOpenKeepsTheSettingsButStartsNoSession)
{
    world.prompts.answers = {true};
    // The connection fails after the form has been applied.
    softKeyerOpens = false;
    trainer.formCreate();
    EXPECT_FALSE(trainer.offerQuickStart());
    EXPECT_EQ(trainer.phase(), SessionPhase::Idle);
    EXPECT_TRUE(fileExists(folder.file("ConfigRestart.rst")));
    // The settings and the imported pool are kept, but the phase stays Idle.
    EXPECT_EQ(trainer.state().callersToSend.size(), 55u);
}

} // namespace
} // namespace zpt
