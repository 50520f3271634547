/*
 * Tests what formCreate does in an empty or partly filled program folder, and the free helpers it
 * relies on. These are the path catalogue, the log header width and the contest lookup by name.
 * StartupFixture builds a Trainer on fake seams only when makeTrainer is called, so a test can
 * write files into the folder before the trainer reads it. Checks are made on the folders created,
 * the starting MainState, the reloaded caller list, and the exact strings the helpers return.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/Trainer.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

struct StartupFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    Trainer makeTrainer()
    {
        return Trainer(folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer,
                                                   world.clock, world.sequencer, world.random});
    }
};

TEST_F(StartupFixture, firstRunInAnEmptyFolderMakesTheFoldersAndStartsFromScratch)
{
    Trainer trainer = makeTrainer();
    trainer.formCreate();
    // All four folders, including the two nested log folders, must exist after one formCreate.
    for (const char* dir : {"ZPT-Simulator-Logs", "ZPT-Simulator-Logs/ARRL-DX-Logs",
                            "ZPT-Simulator-Logs/ZPT-Logs", "Documents"})
        EXPECT_TRUE(directoryExists(folder.file(dir))) << dir;
    const MainState& s = trainer.state();
    EXPECT_EQ(s.contestName, "Vexil ZPT");
    EXPECT_EQ(s.contest, Contest::VexilZpt);
    EXPECT_TRUE(s.callersToSend.empty());
    EXPECT_TRUE(s.openEnded);
    // A fresh state has no unsaved or saved log, and no random-caller, bonus or sent-exchange
    // flags.
    EXPECT_FALSE(s.unsavedQsos || s.logSaved || s.randomCallers || s.prefillBonus || s.exchangeSent);
    EXPECT_EQ(s.counters.pitchMinimum, 2000u);
    // With no stored files, no keep or reconnect answer is set, because no question was asked.
    EXPECT_FALSE(s.startup.reconnectPort || s.startup.keepContest || s.startup.keepOperator ||
                 s.startup.keepSession || s.startup.keepPool);
    EXPECT_TRUE(world.prompts.asked.empty());
}

TEST_F(StartupFixture, catalogueJoinsWithSlashAndNeverCutsLongFolders)
{
    std::string deep = folder.path();
    // Each pass adds 27 characters and makes that folder, so the path ends beyond 300 characters;
    // mkdir results are ignored.
    while (deep.size() < 300) {
        deep += "/abcdefghijklmnopqrstuvwxyz";
        ::mkdir(deep.c_str(), 0700);
    }
    // The root is passed with a trailing slash, and the entries below show a single slash at the
    // join and the full long path.
    PathCatalogue paths(deep + "/");
    EXPECT_EQ(paths[PathEntry::UserRestart], deep + "/UserRestart.rst");
    EXPECT_EQ(paths[PathEntry::LogsDir], deep + "/ZPT-Simulator-Logs");
    EXPECT_EQ(paths[PathEntry::AmplifierDataSheet], deep + "/Documents/LM358-DataSheet.pdf");
    // Constructing the catalogue leaves the log folder on disk.
    EXPECT_TRUE(directoryExists(paths[PathEntry::ZptLogsDir]));
}

TEST_F(StartupFixture, aPlainFileNamedDocumentsIsNotTakenForTheFolder)
{
    // A plain file already holds the Documents name; formCreate must neither replace it nor treat
    // it as the folder.
    folder.write("Documents", "not a folder");
    Trainer trainer = makeTrainer();
    trainer.formCreate();
    EXPECT_FALSE(directoryExists(folder.file("Documents")));
    EXPECT_EQ(folder.read("Documents"), "not a folder");
}

TEST_F(StartupFixture, callersToSendAreReloadedLineByLine)
{
    // Each CRLF-ended line becomes one entry, and the trailing comma stays in the text.
    folder.write("CallersToSendRestart.rst", "K1ABC,BOB,123,\r\nW2XYZ,ANN,7,\r\n");
    Trainer trainer = makeTrainer();
    trainer.formCreate();
    EXPECT_EQ(trainer.state().callersToSend, (std::vector<std::string>{"K1ABC,BOB,123,", "W2XYZ,ANN,7,"}));
}

TEST(LogHeaders, areOneHundredAndTwelveCharactersPerContest)
{
    EXPECT_EQ(logHeaderLine(Contest::VexilZpt).size(), 112u);
    EXPECT_EQ(logHeaderLine(Contest::ArrlDxCw).size(), 112u);
    // Both contests' headers are 112 characters; the ARRL header begins with fixed-width column
    // labels.
    EXPECT_EQ(logHeaderLine(Contest::ArrlDxCw).substr(0, 43), "---DATE----UTC--CALL----------RST----------");
    // The import instruction ends differently per contest: a space for ARRL, a period for the
    // other.
    EXPECT_EQ(importInstruction(Contest::ArrlDxCw).back(), ' ');
    EXPECT_EQ(importInstruction(Contest::VexilZpt).back(), '.');
}

TEST(ContestFlag, isArrlForItsNameInAnyCaseOnly)
{
    EXPECT_EQ(contestFromName("ARRL DX CW"), Contest::ArrlDxCw);
    EXPECT_EQ(contestFromName("arrl dx cw"), Contest::ArrlDxCw);
    EXPECT_EQ(contestFromName("Vexil ZPT"), Contest::VexilZpt);
    // Only the full ARRL name matches, in any letter case; a shorter prefix falls back to the
    // default contest.
    EXPECT_EQ(contestFromName("ARRL DX"), Contest::VexilZpt);
}

} // namespace
} // namespace zpt
