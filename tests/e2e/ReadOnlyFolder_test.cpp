// The trainer started from a program folder the user cannot write, as an
// installed program is: its files go to the user's data folder instead.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "fakes/TempFolder.h"

namespace zpt::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls every 50 ms until the path exists as a folder or the timeout passes. The error_code form
// makes a missing or unreadable path count as "not yet" rather than throw.
bool waitFor(const std::string& path, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (fs::is_directory(path, error))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Lists every path under the folder, at any depth, sorted. Two listings of an unchanged folder
// then compare equal whatever order the iterator yields.
std::vector<std::string> contents(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadOnlyProgramFolder, theTrainerKeepsItsFilesInTheUsersDataFolderSeededFromTheShippedOnes)
{
    ProgramFolder program;
    test::TempFolder home;
    std::vector<std::string> start;
    // Root writes anywhere: the program then runs as the unprivileged "nobody".
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "run as root without a \"nobody\" user or setpriv: the folder cannot be made "
                            "unwritable for the program";
        // The temporary home is handed to "nobody" so the program can still make its data folder
        // there once it runs without root.
        ASSERT_EQ(::chown(home.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        // This prefix makes setpriv set the real and effective user and group to nobody and drop
        // all extra groups before running the program. No inherited group right can then let it
        // write the program folder.
        start = {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                 "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
    }
    ::chmod(home.path().c_str(), 0700);
    // With mode 0555 everyone can read and run the folder's files but not add or change any. The
    // snapshot is taken after this and before the start, so it is the baseline for the check at
    // the end.
    ASSERT_EQ(::chmod(program.path().c_str(), 0555), 0);
    const auto shipped = contents(program.path());
    start.push_back(program.program());

    const std::string data = home.file("data/ZPT-Simulator");
    ChildProcess trainer(ChildOptions{start,
                                      {"QT_QPA_PLATFORM=offscreen", "HOME=" + home.path(),
                                       "XDG_DATA_HOME=" + home.file("data"), "XDG_CONFIG_HOME=" + home.path(),
                                       "XDG_RUNTIME_DIR=" + home.path(),
                                       "LSAN_OPTIONS=suppressions=" ZPT_E2E_FOLDER "/platform-leaks.supp"},
                                      home.path(),
                                      home.file("trainer-errors.txt")});
    // The nested log folder only exists once the data folder has been made. It is awaited for up
    // to 60 seconds.
    const bool started = waitFor(data + "/ZPT-Simulator-Logs/ZPT-Logs", 60s);
    // Checked before stopping, so a program that died at start-up fails here with its error
    // output.
    EXPECT_TRUE(trainer.running()) << home.read("trainer-errors.txt");
    // Stopped before the assertion below, which ends the test early when it fails.
    trainer.stop();
    ASSERT_TRUE(started) << "the data folder was not made; " << home.read("trainer-errors.txt");

    for (const char* made : {"ZPT-Simulator-Logs/ARRL-DX-Logs", "Documents"})
        EXPECT_TRUE(fs::is_directory(data + "/" + made)) << made;
    // The shipped data files, copied; the programs themselves are not data.
    for (const auto& entry : fs::directory_iterator(ZPT_DATA_FOLDER)) {
        const std::string name = entry.path().filename().string();
        // Each shipped data file must come out in the data folder with the same contents as the
        // program folder's copy.
        EXPECT_EQ(home.read("data/ZPT-Simulator/" + name), program.read(name)) << name;
    }
    // The files land directly in the data folder, not in a second folder of the same name inside
    // it.
    EXPECT_FALSE(fs::exists(data + "/ZPT-Simulator"));
    // Any file added, removed or renamed in the program folder changes this listing.
    EXPECT_EQ(contents(program.path()), shipped) << "the program folder was written";
    ::chmod(program.path().c_str(), 0755);
}

} // namespace
} // namespace zpt::e2e
