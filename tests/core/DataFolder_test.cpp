/*
 * Tests the choice of data folder and its seeding on first start. chooseDataFolder gets the
 * program's folder, whether that folder is writable, XDG_DATA_HOME and HOME. It returns the folder
 * to use, the folder the data is shipped in, and whether the program counts as installed.
 * prepareDataFolder then copies the shipped data files into an installed program's folder, keeps
 * the user's edits and deletions on later starts, and does nothing for a portable folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "core/DataFolder.h"
#include "core/TextFile.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

namespace fs = std::filesystem;

// One row of the table in the choice test; what is a label that names the case in the trace.
struct ChoiceCase {
    const char* what;
    bool installedLayout;   // the program lies in bin/ beside share/zpt-simulator/
    bool writable;
    const char* xdgDataHome;
    const char* home;
    const char* expectedBelowRoot;   // the chosen folder, below the test's folder; "" = the program folder
    // The expected value of DataFolder::installed.
    bool installed;
};

TEST(DataFolderChoice, portableWhenWritableElseTheUsersDataFolder)
{
    const ChoiceCase cases[] = {
        {"a writable portable folder is used as it is", false, true, "", "/home/op", "", false},
        {"an unwritable folder: the user's data folder", false, false, "", "/home/op",
         "/home/op/.local/share/ZPT-Simulator", true},
        {"XDG_DATA_HOME is honoured", false, false, "/data/op", "/home/op", "/data/op/ZPT-Simulator", true},
        {"a trailing slash of XDG_DATA_HOME is dropped", false, false, "/data/op/", "/home/op",
         "/data/op/ZPT-Simulator", true},
        {"a relative XDG_DATA_HOME is ignored", false, false, "data", "/home/op",
         "/home/op/.local/share/ZPT-Simulator", true},
        {"an installed program even when its folder is writable (run as root)", true, true, "", "/root",
         "/root/.local/share/ZPT-Simulator", true},
        {"an installed program as a user", true, false, "", "/home/op", "/home/op/.local/share/ZPT-Simulator",
         true},
        {"no home at all: the program folder, whose writes then fail and say so", false, false, "", "", "",
         false},
    };
    // Each case gets its own temporary root. For the installed layout, usr/share/zpt-simulator is
    // made beside usr/bin, and the program is placed in usr/bin.
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder root;
        std::string program = root.path();
        if (c.installedLayout) {
            fs::create_directories(root.file("usr/share/zpt-simulator"));
            fs::create_directories(root.file("usr/bin"));
            program = root.file("usr/bin");
        }
        const DataFolder chosen = chooseDataFolder(DataFolderFacts{program, c.writable, c.xdgDataHome, c.home});
        EXPECT_EQ(chosen.installed, c.installed);
        // The chosen path is compared with the expected text as written; an empty expected text
        // means the program folder itself.
        EXPECT_EQ(chosen.path, *c.expectedBelowRoot ? std::string(c.expectedBelowRoot) : program);
        // A portable folder has no shipped folder. An installed layout ships from
        // share/zpt-simulator, which is compared with sameFile so that any spelling of the same
        // folder passes. An unwritable program folder ships its own files.
        if (!c.installed)
            EXPECT_TRUE(chosen.shippedFolder.empty());
        else if (c.installedLayout)
            EXPECT_TRUE(sameFile(chosen.shippedFolder, root.file("usr/share/zpt-simulator")));
        else
            EXPECT_EQ(chosen.shippedFolder, program);
    }
}

TEST(DataFolderChoice, aFolderNamedBinWithoutSharedDataIsAPortableFolder)
{
    test::TempFolder root;
    fs::create_directories(root.file("bin"));
    // A folder named bin with no share/zpt-simulator beside it is treated as portable, even though
    // the name matches.
    const DataFolder chosen = chooseDataFolder(DataFolderFacts{root.file("bin"), true, "", "/home/op"});
    EXPECT_FALSE(chosen.installed);
    EXPECT_EQ(chosen.path, root.file("bin"));
}

// The shipped folder of an installed program, with a program among the data files
// as a read-only portable folder has them.
struct Seeding : ::testing::Test {
    test::TempFolder shipped;
    test::TempFolder user;
    DataFolder folder;

    void SetUp() override
    {
        shipped.write("ARRL-DX-Powers.txt", "100\nKW\n");
        shipped.write("Sample-Vexil-Members.csv", "K1ABC,BOB,12\n");
        fs::create_directory(shipped.file("Documents"));
        shipped.write("Documents/ZPT-Simulator-UserNotes.pdf", "%PDF-1.4\n");
        // An executable file named like the program, lying among the data files.
        shipped.write("ZPT-Simulator", "\x7f" "ELF");
        ::chmod(shipped.file("ZPT-Simulator").c_str(), 0755);
        ::chmod(shipped.file("ARRL-DX-Powers.txt").c_str(), 0444);
        // installed is true, and neither share nor ZPT-Simulator exists under the user's folder
        // yet, so prepareDataFolder must create both.
        folder = DataFolder{user.file("share/ZPT-Simulator"), shipped.path(), true};
    }
};

TEST_F(Seeding, theFirstStartCopiesTheDataFilesButNoProgram)
{
    prepareDataFolder(folder);
    ASSERT_TRUE(directoryExists(folder.path));
    EXPECT_EQ(readWholeFile(folder.path + "/ARRL-DX-Powers.txt"), "100\nKW\n");
    EXPECT_EQ(readWholeFile(folder.path + "/Sample-Vexil-Members.csv"), "K1ABC,BOB,12\n");
    EXPECT_EQ(readWholeFile(folder.path + "/Documents/ZPT-Simulator-UserNotes.pdf"), "%PDF-1.4\n");
    // The executable in the shipped folder is not copied, although it lies among the data files.
    EXPECT_FALSE(fileExists(folder.path + "/ZPT-Simulator"));
    // The copy of a read-only shipped file is the user's to edit.
    EXPECT_NO_THROW(replaceFile(folder.path + "/ARRL-DX-Powers.txt", "QRP\n"));
}

TEST_F(Seeding, laterStartsKeepTheUsersEditsAndDeletions)
{
    prepareDataFolder(folder);
    replaceFile(folder.path + "/ARRL-DX-Powers.txt", "QRP\n");
    fs::remove(folder.path + "/Sample-Vexil-Members.csv");

    // A second start neither restores the deleted file nor overwrites the edited one.
    prepareDataFolder(folder);
    EXPECT_EQ(readWholeFile(folder.path + "/ARRL-DX-Powers.txt"), "QRP\n");
    EXPECT_FALSE(fileExists(folder.path + "/Sample-Vexil-Members.csv"));
}

TEST_F(Seeding, thePortableFolderIsLeftAsItIs)
{
    // installed is false and there is no shipped folder, so nothing is created.
    prepareDataFolder(DataFolder{user.file("portable"), "", false});
    EXPECT_FALSE(fs::exists(user.file("portable")));
}

TEST_F(Seeding, aDataFolderThatCannotBeMadeIsNotAnError)
{
    // A plain file named share blocks creating the folders beneath it.
    user.write("share", "a plain file where a folder belongs");
    EXPECT_NO_THROW(prepareDataFolder(folder));
    EXPECT_FALSE(directoryExists(folder.path));
}

} // namespace
} // namespace zpt
