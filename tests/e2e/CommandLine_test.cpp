// Both programs on the command line: the answers to --help and --version, the
// software keyer's word on a bad option, and its WAV output through a pipe.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "keyer/KeyerCommand.h"

namespace zpt::e2e {
namespace {

using namespace std::chrono_literals;

// Outcome of one run: status stays empty when the program had not ended by the deadline, and err
// is the content of its error file.
struct Finished {
    std::optional<int> status;
    std::string out;
    std::string err;
};

class CommandLine : public ::testing::Test {
protected:
    // Runs a program of the folder to its end; its standard output is a pipe.
    Finished run(const std::string& program, std::vector<std::string> arguments)
    {
        // The program's path becomes argv[0], ahead of the options.
        arguments.insert(arguments.begin(), program);
        // The child appends to its error file, so the old file is removed first to leave only this
        // run's messages in err.
        std::filesystem::remove(folder_.file("errors.txt"));
        // The offscreen platform lets the trainer run without a display.
        ChildProcess child(ChildOptions{arguments, {"QT_QPA_PLATFORM=offscreen"}, folder_.path(),
                                        folder_.file("errors.txt")});
        Finished finished;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // Draining while waiting keeps the program from stalling on a full pipe. Leaving at the
        // deadline without a status lets the child's destructor stop the group.
        while (!finished.status && std::chrono::steady_clock::now() < deadline) {
            finished.out += child.readAvailable();
            finished.status = child.waitExit(20ms);
        }
        // Picks up output written between the last drain and the program's end.
        finished.out += child.readAvailable();
        finished.err = folder_.read("errors.txt");
        return finished;
    }

    // Sorting makes two listings compare equal whatever order the directory yields.
    std::vector<std::string> folderContents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void requireKeyer()
    {
        if (folder_.keyer().empty())
            GTEST_SKIP() << "the software keyer is not built";
    }

    ProgramFolder folder_;
};

TEST_F(CommandLine, theTrainerAnswersVersionAndHelpWithoutAWindowOrAFolder)
{
    // The listing taken before the runs shows that they create nothing in the program folder.
    const auto before = folderContents();
    for (const char* option : {"--version", "-v"}) {
        const Finished f = run(folder_.program(), {option});
        EXPECT_EQ(f.status, 0) << option << ": " << f.err;
        // Both spellings must print exactly the name, the build's version and one newline.
        EXPECT_EQ(f.out, std::string("ZPT-Simulator ") + ZPT_VERSION + "\n") << option;
    }
    const Finished help = run(folder_.program(), {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    // Neither the logs' nor the documents' folder, nor a settings file.
    auto after = folderContents();
    // errors.txt is created by run itself, not by the program.
    std::erase(after, "errors.txt");
    EXPECT_EQ(after, before);
}

TEST_F(CommandLine, theKeyerAnswersVersionAndHelp)
{
    requireKeyer();
    const Finished version = run(folder_.keyer(), {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("zpt-softkeyer ") + ZPT_VERSION + "\n");
    const Finished help = run(folder_.keyer(), {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    for (const char* option : {"--pty", "--in", "--wav", "--events", "--edge", "--band", "--bandwidth", "--seed"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(CommandLine, theKeyerNamesABadOptionInOneErrorAndEndsWithStatusTwo)
{
    requireKeyer();
    struct Case {
        std::vector<std::string> arguments;
        const char* named;   // what the error message must name
    };
    // Each case has one bad or missing option; in the last, the message must name --in although
    // only --events was given.
    const Case cases[] = {
        {{"--in", "-", "--bandwidth", "300"}, "--bandwidth"},
        {{"--in", "-", "--noise", "0"}, "--noise"},
        {{"--in", "-", "--band", "Stormy"}, "--band"},
        {{"--in", "-", "--edge", "9"}, "--edge"},
        {{"--in", "-", "--seed", "-1"}, "--seed"},
        {{"--in", "-", "--fading", "deep"}, "--fading"},
        {{"--in", "-", "--frobnicate"}, "--frobnicate"},
        {{"--in"}, "--in"},
        {{"--pty", "--in", "-"}, "--pty"},
        {{"--events"}, "--in"},
    };
    for (const Case& c : cases) {
        const Finished f = run(folder_.keyer(), c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(f.status, 2) << shown;
        // rfind at position 0 checks that the error output starts with the prefix.
        EXPECT_EQ(f.err.rfind("ERROR: ", 0), 0u) << shown << ": " << f.err;
        EXPECT_NE(f.err.find(c.named), std::string::npos) << shown << ": " << f.err;
        // One line and a pointer to --help, not the whole usage.
        EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 2) << shown << ": " << f.err;
        // Nothing may reach standard output when the options are rejected.
        EXPECT_TRUE(f.out.empty()) << shown;
    }
}

// Reads four bytes from the offset as a little-endian value: the byte at at+3 is shifted in first
// and ends up highest, so bytes FF FF FF FF give 0xFFFFFFFF.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST_F(CommandLine, theKeyerWritesAWholeWavFileIntoAPipe)
{
    requireKeyer();
    folder_.write("commands.txt", keyer::messageCommand("TEST", "600", "40", 200));
    // /dev/stdout sends the WAV file into the run's pipe instead of a file that can be rewound.
    const Finished f = run(folder_.keyer(), {"--in", folder_.file("commands.txt"), "--wav", "/dev/stdout"});
    ASSERT_EQ(f.status, 0) << f.err;
    ASSERT_GT(f.out.size(), 44u);
    EXPECT_EQ(f.out.substr(0, 4), "RIFF");
    EXPECT_EQ(f.out.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(f.out.substr(36, 4), "data");
    // A pipe cannot be rewound: the sizes say "as long as it goes".
    EXPECT_EQ(le32(f.out, 40), 0xFFFFFFFFu);
    // "TEST" at 40 WPM is well over half a second of 16-bit samples at 48 kHz.
    EXPECT_GT(f.out.size() - 44, 48000u);
    // 16-bit samples take two bytes each, so the data after the 44-byte header must have an even
    // length.
    EXPECT_EQ((f.out.size() - 44) % 2, 0u);
}

TEST_F(CommandLine, theKeyerPutsItsEventLinesBesideAWavStreamNotIntoIt)
{
    requireKeyer();
    folder_.write("commands.txt", keyer::messageCommand("TEST", "600", "40", 200));
    const Finished f =
        run(folder_.keyer(), {"--in", folder_.file("commands.txt"), "--events", "--wav", "/dev/stdout"});
    ASSERT_EQ(f.status, 0) << f.err;
    ASSERT_GT(f.out.size(), 44u);
    EXPECT_EQ(f.out.substr(0, 4), "RIFF");
    // The text field appears only in event lines, so finding it here would mean events mixed into
    // the samples.
    EXPECT_EQ(f.out.find("\"text\""), std::string::npos) << "an event line inside the samples";
    EXPECT_EQ((f.out.size() - 44) % 2, 0u);
    // With standard output taken by the WAV stream, the event line must turn up in the error file.
    EXPECT_NE(f.err.find("{\"text\":\"TEST\""), std::string::npos) << f.err;
}

} // namespace
} // namespace zpt::e2e
