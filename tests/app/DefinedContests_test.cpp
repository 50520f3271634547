#include <gtest/gtest.h>

#include <filesystem>

#include "contest/ContestDefinition.h"
#include "core/PathCatalogue.h"
#include "core/TextFile.h"
#include "session/SessionLog.h"
#include "settings/ContestSelection.h"
#include "app/TrainerFixture.h"

namespace zpt {
namespace {

namespace fs = std::filesystem;

// A program folder holding a shipped contest, a copy of it under a new name and
// a broken file, as a user who edits the Contests folder leaves it.
struct DefinedContestsTest : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    std::unique_ptr<Trainer> trainer;

    DefinedContestsTest()
    {
        fs::create_directory(folder.file("Contests"));
        const std::string cwt = readWholeFile(ZPT_SOURCE_DIR "/data/Contests/CWT.txt");
        folder.write("Contests/CWT.txt", cwt);
        std::string copy = cwt;
        copy.replace(copy.find("name = CWT"), 10, "name = CWT Practice");
        folder.write("Contests/CWT-Practice.txt", copy);
        folder.write("Contests/Broken.txt", "name = Broken\nlog folder = B\npoints = lots\n");
        trainer = std::make_unique<Trainer>(folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs,
                                                                         world.keyer, world.clock, world.sequencer,
                                                                         world.random});
        trainer->formCreate();
    }
    ~DefinedContestsTest() override { contest::catalogue().replace({}); }
};

TEST_F(DefinedContestsTest, theContestWindowListsEveryLoadedContestAndABrokenFileIsNamed)
{
    // The files in name order: "CWT-Practice.txt" sorts before "CWT.txt".
    EXPECT_EQ(contestItems(), (std::vector<std::string>{vexilContestName, arrlContestName, "CWT Practice", "CWT"}));
    ASSERT_FALSE(world.prompts.asked.empty());
    const std::string& message = world.prompts.asked.front().text;
    EXPECT_EQ(message.rfind("ERROR: Contests/Broken.txt line 3: points are a whole number", 0), 0u) << message;
}

TEST_F(DefinedContestsTest, theWindowAndTheLogFollowTheChosenContest)
{
    trainer->state().contestName = "CWT Practice";
    trainer->applyContestToWindow();
    EXPECT_EQ(world.view.captions.f6Button, "F6 - NAME?");
    EXPECT_EQ(world.view.captions.columns[3], "Sent Name");
    EXPECT_EQ(world.view.captions.columns[7], "Rcvd NR");

    const std::string logs = logFolderFor(trainer->paths(), trainer->state());
    EXPECT_EQ(logs, trainer->paths()[PathEntry::LogsDir] + "/CWT-Logs");
    EXPECT_TRUE(directoryExists(logs));

    // The built-in contests keep their captions and folders.
    trainer->state().contestName = arrlContestName;
    trainer->applyContestToWindow();
    EXPECT_EQ(world.view.captions.f6Button, "F6 - RST?");
    EXPECT_EQ(logFolderFor(trainer->paths(), trainer->state()), trainer->paths()[PathEntry::ArrlDxLogsDir]);
}

} // namespace
} // namespace zpt
