// The real trainer, copied into a temporary program folder and started on a
// virtual display of its own, driven by key presses as a user would.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "KeyerEvent.h"
#include "ProgramFolder.h"
#include "VirtualDisplay.h"
#include "keyer/KeyerCommand.h"

namespace zpt::e2e {
namespace {

using namespace std::chrono_literals;

// Every wait is bounded: a window that does not appear fails the test, it does
// not hang the run. The sanitizer build starts slowly, so the bounds are wide.
constexpr auto windowTimeout = 60s;

class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!toolInstalled("Xvfb") || !toolInstalled("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (tools/setup.sh installs them)";
        display_ = std::make_unique<VirtualDisplay>();
        ASSERT_TRUE(display_->available()) << "the virtual display did not start";
    }

    ProgramFolder folder_;
    std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(WholeProgram, startsInItsOwnFolderOnTheDisplayAndEndsWhenAsked)
{
    ChildProcess trainer(folder_.trainerStart(display_->environment()));
    const auto window = display_->waitForWindow("Simulator", windowTimeout);
    ASSERT_TRUE(window) << "the main window did not appear; " << folder_.read("trainer-errors.txt");
    // The trainer keeps its files beside itself: the folders it makes at start
    // are in the temporary program folder, nowhere else.
    EXPECT_TRUE(std::filesystem::is_directory(folder_.file("ZPT-Simulator-Logs/ZPT-Logs")));
    EXPECT_TRUE(trainer.running());

    trainer.stop();
    EXPECT_FALSE(trainer.running());
    EXPECT_TRUE(display_->waitForWindowGone("Simulator", 10s));
}

TEST_F(WholeProgram, softKeyerReportsWhatArrivesOnItsPseudoTerminal)
{
    if (folder_.keyer().empty())
        GTEST_SKIP() << "the software keyer is not built";
    ChildProcess keyer(folder_.keyerStart());
    const auto port = keyer.readLine(20s);
    ASSERT_TRUE(port && !port->empty()) << folder_.read("keyer-errors.txt");

    const int fd = ::open(port->c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const std::string command = keyer::messageCommand("TEST", "600", "40", 200);
    EXPECT_EQ(::write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
    const auto line = keyer.readLine(20s);
    ::close(fd);
    ASSERT_TRUE(line) << folder_.read("keyer-errors.txt");
    const auto event = parseKeyerEvent(*line);
    ASSERT_TRUE(event) << *line;
    EXPECT_EQ(event->text, "TEST");
    EXPECT_EQ(event->pitch, 600);
    EXPECT_EQ(event->wpm, 40);
    EXPECT_EQ(event->level, 200);
}

} // namespace
} // namespace zpt::e2e
