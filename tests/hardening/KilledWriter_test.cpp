/*
 * Checks that a settings file or a saved session log whose writer is interrupted at random is,
 * byte for byte, either the version it held before or the one being written, never a mix of the
 * two. Each test first writes both versions to side files to capture their exact bytes and puts
 * the older version at the target. It then gives test::killWriterAtRandom a write that alternates
 * newer and older by round number, and a check that compares the target's bytes with both captured
 * versions. The seed goes into the trace so a failing run can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "session/SessionLog.h"
#include "fakes/TempFolder.h"
#include "hardening/FaultTools.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// Two versions of a settings file big enough that a write takes a while.
SettingsPairs settingsVersion(char mark, int keys)
{
    // Keys run from KEY_0 upward, and each value is 40 copies of mark, so the 300-key and 500-key
    // versions differ in both length and content.
    SettingsPairs pairs;
    for (int i = 0; i < keys; ++i)
        pairs.emplace_back("KEY_" + std::to_string(i), std::string(40, mark));
    return pairs;
}

TEST(KilledWriter, aSettingsFileIsAlwaysWhollyOldOrWhollyNew)
{
    test::TempFolder folder;
    const std::string path = folder.file("UserRestart.rst");
    const SettingsPairs older = settingsVersion('o', 300);
    const SettingsPairs newer = settingsVersion('n', 500);
    writeSettingsFile(folder.file("older"), older);
    writeSettingsFile(folder.file("newer"), newer);
    const std::string olderBytes = folder.read("older");
    const std::string newerBytes = folder.read("newer");
    writeSettingsFile(path, older);

    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Counts the calls of the check; the test expects exactly one for each of the 30 rounds
    // requested.
    int checks = 0;
    test::killWriterAtRandom(
        30, seed, [&](int i) { writeSettingsFile(path, i % 2 == 0 ? newer : older); },
        [&] {
            const std::string now = test::fileBytes(path);
            EXPECT_TRUE(now == olderBytes || now == newerBytes) << "a torn file of " << now.size() << " bytes";
            ++checks;
        });
    EXPECT_EQ(checks, 30);
}

TEST(KilledWriter, aSavedLogIsAlwaysWhollyOldOrWhollyNew)
{
    test::TempFolder folder;
    test::FakeWorld world;
    const PathCatalogue paths(folder.path());
    const std::string path = folder.file("K9OP-session.log");
    world.dialogs.saveResult = path;

    MainState older;
    for (int i = 0; i < 400; ++i)
        older.sessionLog.push_back("2026-12-15 0400 K1ABC        JOHN  " + std::to_string(i) + "   : OK  OK  OK");
    // newer holds all 400 older lines plus 300 more, so a write of newer cut short could look like
    // a longer older file; only an exact byte match with one whole version passes.
    MainState newer = older;
    for (int i = 0; i < 300; ++i)
        newer.sessionLog.push_back("2026-12-15 0410 W1AW         BOB   " + std::to_string(i) + "   : OK  OK  *77");
    writeLines(folder.file("older"), older.sessionLog);
    writeLines(folder.file("newer"), newer.sessionLog);
    const std::string olderBytes = folder.read("older");
    const std::string newerBytes = folder.read("newer");
    // The dialogs fake answers the save dialog with the target path, so this first save seeds the
    // target with the older log.
    ASSERT_EQ(saveSessionLog(older, paths, world.dialogs, world.prompts, world.clock), SaveOutcome::Saved);

    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::killWriterAtRandom(
        30, seed,
        [&](int i) {
            MainState& log = i % 2 == 0 ? newer : older;
            // A save that does not report Saved is raised as a FileError, so a failed save shows
            // up in the write step instead of passing unnoticed.
            if (saveSessionLog(log, paths, world.dialogs, world.prompts, world.clock) != SaveOutcome::Saved)
                throw FileError("save failed");
        },
        [&] {
            const std::string now = test::fileBytes(path);
            EXPECT_TRUE(now == olderBytes || now == newerBytes) << "a torn log of " << now.size() << " bytes";
        });
}

} // namespace
} // namespace zpt
