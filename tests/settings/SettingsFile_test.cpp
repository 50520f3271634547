/*
 * Checks the generic key=value file that the other settings files are built on. Keys match without
 * regard to case and are applied in file order, so the last duplicate wins. Writes use CRLF lines
 * and turn control characters in a value into blanks, so that a value cannot add a line. A write
 * that fails part way leaves the old content and no extra file in the folder.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>

#include "core/TextFile.h"
#include "fakes/TempFolder.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

TEST(SettingsLine, splitsAtTheFirstTwoRunsOfOtherThanEquals)
{
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // Runs of "=" act as separators, so leading or doubled "=" are skipped. A blank before the "="
    // stays part of the key, and a line with no "=" still gives a key with an empty value.
    const Case cases[] = {
        {"USERCALL=K1ABC", "USERCALL", "K1ABC"},
        {"USERCQMSG=CQ=TEST", "USERCQMSG", "CQ"},   // the text after a second "=" is lost
        {"USERCALL=", "USERCALL", ""},
        {"USERCALL", "USERCALL", ""},
        {"==USERCALL=X", "USERCALL", "X"},
        {"USERCALL==X", "USERCALL", "X"},
        {"USERCALL =K1ABC", "USERCALL ", "K1ABC"},
        {"A= spaced value ", "A", " spaced value "},
    };
    for (const auto& c : cases) {
        const auto split = splitSettingsLine(c.line);
        ASSERT_TRUE(split) << c.line;
        EXPECT_EQ(split->key, c.key) << c.line;
        EXPECT_EQ(split->value, c.value) << c.line;
    }
    // Only the empty line gives no result at all.
    EXPECT_FALSE(splitSettingsLine(""));
}

// Each setter captures this object, so the keys must not outlive it; both fields start as "unset"
// so that an applied empty value can be told apart from no value.
struct Target {
    std::string call = "unset";
    std::string name = "unset";
    std::vector<SettingsKey> keys()
    {
        return {{"USERCALL", [this](const std::string& v) { call = v; }},
                {"USERNAME", [this](const std::string& v) { name = v; }}};
    }
};

TEST(SettingsRead, appliesKnownKeysInFileOrderIgnoringCase)
{
    test::TempFolder folder;
    // A key with a trailing blank matches nothing, blank lines are skipped, and an empty USERNAME
    // value still replaces the default.
    const struct {
        const char* content;
        const char* call;
        const char* name;
    } cases[] = {
        {"usercall=K1ABC\r\n", "K1ABC", "unset"},
        {"USERCALL =K1ABC\r\n", "unset", "unset"},
        {"USERCALL=K1ABC\r\nUSERCALL=W2XYZ\r\n", "W2XYZ", "unset"},
        {"\r\nUSERCALL=K1ABC\r\n\r\nUSERNAME=BOB\r\n", "K1ABC", "BOB"},
        {"USERCALL=K1ABC\nUSERNAME=BOB", "K1ABC", "BOB"},   // LF ends and no final line end
        {"OTHER=1\r\nUSERNAME=\r\n", "unset", ""},
    };
    for (const auto& c : cases) {
        folder.write("Test.rst", c.content);
        Target t;
        // The result is true whenever the file exists, even when none of its keys is known.
        EXPECT_TRUE(readSettingsFile(folder.file("Test.rst"), t.keys()));
        EXPECT_EQ(t.call, c.call) << c.content;
        EXPECT_EQ(t.name, c.name) << c.content;
    }
}

TEST(SettingsRead, aMissingFileChangesNothing)
{
    test::TempFolder folder;
    Target t;
    EXPECT_FALSE(readSettingsFile(folder.file("Missing.rst"), t.keys()));
    EXPECT_EQ(t.call, "unset");
}

TEST(SettingsWrite, writesCrLfLinesInOrderAndReadsBackTheSame)
{
    test::TempFolder folder;
    // An empty value is written as KEY= and read back as an empty string, so the pairs compare
    // equal.
    const SettingsPairs pairs = {{"USERCALL", "K1ABC"}, {"USERNAME", ""}, {"SPEED", "25"}};
    writeSettingsFile(folder.file("Test.rst"), pairs);
    EXPECT_EQ(folder.read("Test.rst"), "USERCALL=K1ABC\r\nUSERNAME=\r\nSPEED=25\r\n");
    EXPECT_EQ(readSettingsPairs(folder.file("Test.rst")), pairs);
}

TEST(SettingsWrite, controlCharactersInAValueBecomeBlanksSoNoLineIsAdded)
{
    struct Case {
        std::string value;
        std::string written;
    };
    // Each control byte becomes one blank, so CR LF gives two blanks and a lone LF one; reading
    // back exactly two pairs shows no line was added.
    const Case cases[] = {
        {"BOB\r\nUSERCALL=EVIL", "BOB  USERCALL"}, // the value is cut at the "=" on reading, as any value
        {"BOB\nUSERCALL=EVIL", "BOB USERCALL"},
        {"BOB\rX", "BOB X"},
        {"A\tB\x01\x1f\x7f", "A B   "},
        {std::string("N\0UL", 4), "N UL"},
        {"\xC4\xD6 stays", "\xC4\xD6 stays"}, // 8-bit letters of the locale are text, not control
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        writeSettingsFile(folder.file("Test.rst"), {{"USERNAME", c.value}, {"USERCALL", "K1ABC"}});
        const SettingsPairs read = readSettingsPairs(folder.file("Test.rst"));
        ASSERT_EQ(read.size(), 2u) << c.written;
        EXPECT_EQ(read[0], (std::pair<std::string, std::string>{"USERNAME", c.written}));
        EXPECT_EQ(read[1], (std::pair<std::string, std::string>{"USERCALL", "K1ABC"}));
    }
}

TEST(SettingsWrite, aFullDiskLeavesTheOldFileWholeAndSaysWhy)
{
    test::TempFolder folder;
    writeSettingsFile(folder.file("Test.rst"), {{"A", "1"}});

    // A file-size limit stands in for a full disk: the write fails part way.
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // The soft file-size limit is lowered to 16 bytes and SIGXFSZ is ignored, so the 100-character
    // write fails with an error instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
        writeSettingsFile(folder.file("Test.rst"), {{"A", std::string(100, 'x')}});
        // Reaching this line means no FileError was thrown.
        ADD_FAILURE() << "the write did not report the full disk";
    } catch (const FileError& e) {
        // The error text must name the file.
        EXPECT_NE(std::string(e.what()).find("Test.rst"), std::string::npos);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and handler are restored before the checks, so the reads below are not cut short.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(folder.read("Test.rst"), "A=1\r\n");
    // Exactly one entry in the folder shows that nothing written before the failure was left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()), 1);
}

TEST(SettingsWrite, aReadOnlyFolderIsReported)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the full-disk case covers the failure path";
    test::TempFolder folder;
    writeSettingsFile(folder.file("Test.rst"), {{"A", "1"}});
    ::chmod(folder.path().c_str(), 0500);
    // Mode 0500 lets the folder be read but not written, so the write must throw FileError; write
    // access is restored before the old content is read back.
    EXPECT_THROW(writeSettingsFile(folder.file("Test.rst"), {{"A", "2"}}), FileError);
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(folder.read("Test.rst"), "A=1\r\n");
}

TEST(SettingsWrite, replacingLeavesNoTemporaryFileBehind)
{
    test::TempFolder folder;
    writeSettingsFile(folder.file("Test.rst"), {{"A", "1"}});
    writeSettingsFile(folder.file("Test.rst"), {{"A", "2"}});
    EXPECT_EQ(folder.read("Test.rst"), "A=2\r\n");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        (void)e;
        ++entries;
    }
    // One entry means the second write left nothing beside the replaced file.
    EXPECT_EQ(entries, 1);
}

TEST(SettingsValues, yesNoAndListSelection)
{
    EXPECT_TRUE(settingsYes("YES"));
    EXPECT_TRUE(settingsYes("yes"));
    EXPECT_FALSE(settingsYes("NO"));
    EXPECT_FALSE(settingsYes(""));
    // Only the whole word YES counts, in any case; Y alone does not.
    EXPECT_FALSE(settingsYes("Y"));

    std::vector<std::string> speeds;
    for (int s = 15; s <= 40; ++s)
        speeds.push_back(std::to_string(s));
    EXPECT_EQ(selectListItem(speeds, "15"), 0u);
    // Matching is on the whole text, so a leading zero finds nothing, while letter case is
    // ignored, as the contest list shows.
    EXPECT_EQ(selectListItem(speeds, "015"), std::nullopt);
    EXPECT_EQ(selectListItem({"Vexil ZPT", "ARRL DX CW"}, "arrl dx cw"), 1u);
}

} // namespace
} // namespace zpt
