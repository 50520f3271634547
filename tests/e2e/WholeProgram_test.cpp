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
#include "ProgramFolder.h"
#include "VirtualDisplay.h"
#include "keyer/KeyerCommand.h"

namespace zpt::e2e {
namespace {

using namespace std::chrono_literals;

// Every wait is bounded: a window that does not appear fails the test, it does
// not hang the run. The sanitizer build starts slowly, so the bounds are wide.
constexpr auto windowTimeout = 60s;

// The trainer on the display, its output kept in the program folder for a failure.
class Trainer {
public:
    Trainer(const ProgramFolder& folder, const VirtualDisplay& display)
        : process_(ChildOptions{{folder.program()},
                                {display.environment(), "QT_QPA_PLATFORM=xcb", "HOME=" + folder.path(),
                                 "XDG_RUNTIME_DIR=" + folder.path(), "XDG_CONFIG_HOME=" + folder.path()},
                                folder.path(),
                                folder.file("trainer-errors.txt")})
    {
    }
    ChildProcess& process() { return process_; }

private:
    ChildProcess process_;
};

// The software keyer serving a pseudo-terminal, sounding into a WAV file (so it
// keeps real time without a sound card) and reporting each transmission.
class SoftKeyer {
public:
    explicit SoftKeyer(const ProgramFolder& folder)
        : process_(ChildOptions{{folder.keyer(), "--pty", "--events", "--wav", folder.file("keyer.wav")},
                                {},
                                folder.path(),
                                folder.file("keyer-errors.txt")})
    {
        if (auto line = process_.readLine(20s))
            port_ = *line;
    }
    const std::string& port() const { return port_; }
    std::optional<std::string> nextEvent(std::chrono::milliseconds timeout) { return process_.readLine(timeout); }
    ChildProcess& process() { return process_; }

private:
    ChildProcess process_;
    std::string port_;
};

std::string field(const std::string& json, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    const auto at = json.find(key);
    if (at == std::string::npos)
        return {};
    auto from = at + key.size();
    if (from < json.size() && json[from] == '"') {
        const auto to = json.find('"', from + 1);
        return json.substr(from + 1, to - from - 1);
    }
    const auto to = json.find_first_of(",}", from);
    return json.substr(from, to - from);
}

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
    Trainer trainer(folder_, *display_);
    const auto window = display_->waitForWindow("Simulator", windowTimeout);
    ASSERT_TRUE(window) << "the main window did not appear; " << folder_.read("trainer-errors.txt");
    // The trainer keeps its files beside itself: the folders it makes at start
    // are in the temporary program folder, nowhere else.
    EXPECT_TRUE(std::filesystem::is_directory(folder_.file("ZPT-Simulator-Logs/ZPT-Logs")));
    EXPECT_TRUE(trainer.process().running());

    trainer.process().stop();
    EXPECT_FALSE(trainer.process().running());
    EXPECT_TRUE(display_->waitForWindowGone("Simulator", 10s));
}

TEST_F(WholeProgram, softKeyerReportsWhatArrivesOnItsPseudoTerminal)
{
    if (folder_.keyer().empty())
        GTEST_SKIP() << "the software keyer is not built";
    SoftKeyer keyer(folder_);
    ASSERT_FALSE(keyer.port().empty()) << folder_.read("keyer-errors.txt");

    const int fd = ::open(keyer.port().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const std::string command = keyer::messageCommand("TEST", "600", "40", 200);
    EXPECT_EQ(::write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
    const auto event = keyer.nextEvent(20s);
    ::close(fd);
    ASSERT_TRUE(event) << folder_.read("keyer-errors.txt");
    EXPECT_EQ(field(*event, "text"), "TEST");
    EXPECT_EQ(field(*event, "pitch"), "600");
    EXPECT_EQ(field(*event, "wpm"), "40");
}

} // namespace
} // namespace zpt::e2e
