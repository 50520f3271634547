/*
 * Tests the start-up sweep of temporary files that an interrupted file replacement can leave
 * behind. Trainer::formCreate and removeLeftoverTemporaryFiles may remove only regular files in
 * the program folder and its log folders. Each such file must be named as a file plus
 * temporaryFileMark plus a six-character letter-and-digit suffix, and must have been written
 * before the cut-off time. A successful replaceFile must leave no such file behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Trainer.h"
#include "core/PathCatalogue.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

namespace fs = std::filesystem;

// Sets a file's last-write time, seconds from now (negative: in the past).
void writtenAt(const std::string& path, int secondsFromNow)
{
    // last_write_time uses the filesystem clock, so the offset is added to that clock's now rather
    // than to system_clock's.
    const auto when = fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow);
    fs::last_write_time(path, when);
}

TEST(LeftoverFiles, startUpRemovesOnlyItsOwnOldTemporaryFilesInItsOwnFolders)
{
    test::TempFolder folder;
    const PathCatalogue paths(folder.path());
    const std::string logs = paths[PathEntry::ZptLogsDir];
    const std::string arrlLogs = paths[PathEntry::ArrlDxLogsDir];
    fs::create_directories(folder.file("mine"));

    struct Case {
        std::string path;
        int writtenSecondsAgo;
        bool removed;
    };
    const std::string mark = temporaryFileMark;
    // Only the first four rows are removed: each has the mark and a six-character alphanumeric
    // suffix, sits in a program folder, and is older than now. Every other row breaks exactly one
    // of these conditions.
    const Case cases[] = {
        {folder.file("UserRestart.rst" + mark + "a1B2c3"), 60, true},
        {folder.file("MyPool.txt" + mark + "Zz9Yy8"), 3600, true},
        {logs + "/QX0Z-2026-12-15-1405.log" + mark + "q1w2e3", 60, true},
        {arrlLogs + "/QX0Z-2026-12-15-1405.log" + mark + "Q1W2E3", 60, true},
        {folder.file("ConfigRestart.rst" + mark + "n0w0n0"), -5, false}, // being written by this run
        {folder.file("notes.backup"), 60, false},                         // the user's file
        {folder.file("UserRestart.rst.a1B2c3"), 60, false},               // not this writer's name
        {folder.file("UserRestart.rst" + mark + "a1B2"), 60, false},      // too short
        {folder.file("UserRestart.rst" + mark + "a1B2c3.txt"), 60, false},
        {folder.file("UserRestart.rst" + mark + "a1-2c3"), 60, false},
        {folder.file("mine/Pool.txt" + mark + "a1B2c3"), 60, false}, // a folder that is not the program's
    };
    for (const auto& c : cases) {
        ::close(::creat(c.path.c_str(), 0644));
        // The value is negated, so a positive writtenSecondsAgo moves the time into the past, and
        // -5 moves it five seconds into the future.
        writtenAt(c.path, -c.writtenSecondsAgo);
    }
    // Neither a folder nor a link is a leftover of the writer.
    fs::create_directory(folder.file("Old" + mark + "d1r2e3"));
    // Names that fit the pattern but belong to a directory or a symlink must survive the sweep;
    // is_symlink checks the link itself, not its target.
    fs::create_symlink(folder.file("notes.backup"), folder.file("Link" + mark + "l1n2k3"));
    writtenAt(folder.file("Old" + mark + "d1r2e3"), -60);

    test::FakeWorld world;
    Trainer trainer{folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer, world.clock,
                                                world.sequencer, world.random}};
    // formCreate runs the sweep on the folder the Trainer was given.
    trainer.formCreate();

    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(c.path), !c.removed) << c.path;
    EXPECT_TRUE(fs::is_directory(folder.file("Old" + mark + "d1r2e3")));
    EXPECT_TRUE(fs::is_symlink(folder.file("Link" + mark + "l1n2k3")));
    EXPECT_TRUE(fs::exists(folder.file("notes.backup")));
}

TEST(LeftoverFiles, aReplaceLeavesNoTemporaryFileAndItsNameIsTheOneStartUpRemoves)
{
    test::TempFolder folder;
    // A successful replace leaves only the target name in the folder, as the loop's single entry
    // shows.
    replaceFile(folder.file("Settings.rst"), "A=1\r\n");
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "Settings.rst");
    }
    EXPECT_EQ(entries, 1);

    // What a writer killed before its rename leaves: removed once it is older than the run.
    const std::string left = folder.file(std::string("Settings.rst") + temporaryFileMark + "AbC123");
    folder.write(fs::path(left).filename().string(), "A=");
    // One second old is enough, because the cut-off is the now passed below. The call returns the
    // path of every file it removed.
    writtenAt(left, -1);
    EXPECT_EQ(removeLeftoverTemporaryFiles(folder.path(), std::chrono::system_clock::now()),
              std::vector<std::string>{left});
    EXPECT_TRUE(fileExists(folder.file("Settings.rst")));
}

} // namespace
} // namespace zpt
