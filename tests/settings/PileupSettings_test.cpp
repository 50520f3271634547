/*
 * Checks how the number of callers heard at once is read from and written to its own settings
 * file, and how a session takes that number over. A read is clamped to 1 through 8, and gives 1
 * when the file is missing or its value is blank, unparsable or under another key. Writing 1
 * creates no file but does replace a file that is already there. The fixture case also checks that
 * the configuration window is given the file's path and that its stored value is taken over
 * afterwards.
 */
#include "settings/PileupSettings.h"

#include <gtest/gtest.h>

#include "app/TrainerFixture.h"
#include "core/TextFile.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

// Each case gets a fresh folder so no earlier write carries over; for example 12 reads back as 8,
// 0 and -3 read as 1, and the lower-case key still matches.
TEST(PileupSettings, callersAtOnceReadAsOneToEight)
{
    struct Case {
        const char* file;   // nullptr: no file
        int callers;
    };
    const Case cases[] = {
        {nullptr, 1},
        {"CALLERS_AT_ONCE=4\r\n", 4},
        {"callers_at_once=8\n", 8},
        {"CALLERS_AT_ONCE=12\r\n", 8},
        {"CALLERS_AT_ONCE=0\r\n", 1},
        {"CALLERS_AT_ONCE=-3\r\n", 1},
        {"CALLERS_AT_ONCE=many\r\n", 1},
        {"CALLERS_AT_ONCE=\r\n", 1},
        {"OTHER=5\r\n", 1},
        {"\xff\xfe=\x01garbage", 1},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file(pileupFileName);
        if (c.file)
            folder.write(pileupFileName, c.file);
        EXPECT_EQ(readCallersAtOnce(path), c.callers) << (c.file ? c.file : "no file");
    }
}

TEST(PileupSettings, oneIsWrittenOnlyOverAFileAlreadyThere)
{
    test::TempFolder folder;
    const std::string path = folder.file(pileupFileName);
    // The folder starts empty, so writing 1 leaves no file; the later write of 1 does replace the
    // 5, because a file is present by then.
    writeCallersAtOnce(path, 1);
    EXPECT_FALSE(fileExists(path));
    writeCallersAtOnce(path, 5);
    EXPECT_EQ(folder.read(pileupFileName), "CALLERS_AT_ONCE=5\r\n");
    writeCallersAtOnce(path, 1);
    EXPECT_EQ(folder.read(pileupFileName), "CALLERS_AT_ONCE=1\r\n");
    // 30 is written, but the read clamps it to 8; what text is stored on disk for it is not
    // checked.
    writeCallersAtOnce(path, 30);
    EXPECT_EQ(readCallersAtOnce(path), 8);
}

struct PileupTakeOver : test::TrainerFixture {};

TEST_F(PileupTakeOver, theSessionTakesTheNumberFromTheFileBesideTheProgram)
{
    EXPECT_EQ(trainer.state().callersAtOnce, 1);
    folder.write(pileupFileName, "CALLERS_AT_ONCE=4\r\n");
    trainer.loadSessionSettings();
    EXPECT_EQ(trainer.state().callersAtOnce, 4);

    // The configuration window is handed the file; what it stored is taken over.
    world.dialogs.configResult = SessionConfig{};
    world.dialogs.configResult->openEnded = true;
    folder.write(pileupFileName, "CALLERS_AT_ONCE=2\r\n");
    trainer.configureSession();
    EXPECT_EQ(trainer.state().callersAtOnce, 2);
    ASSERT_EQ(world.dialogs.configRequests.size(), 1u);
    EXPECT_EQ(world.dialogs.configRequests[0].pileupPath, folder.file(pileupFileName));
}

} // namespace
} // namespace zpt
