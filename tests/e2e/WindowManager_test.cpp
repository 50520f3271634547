// The trainer under a real window manager, which draws a frame round the main
// window: what is stored at close must come back as the same size at the next start.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "VirtualDisplay.h"

namespace zpt::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto windowTimeout = 60s;

TEST(UnderAWindowManager, theMainWindowOpensAtTheSizeItClosedAt)
{
    for (const char* tool : {"Xvfb", "xdotool", "openbox", "xprop"})
        if (!toolInstalled(tool))
            GTEST_SKIP() << tool << " is needed (tools/setup.sh installs it)";
    VirtualDisplay display;
    ASSERT_TRUE(display.available()) << "the virtual display did not start";
    ASSERT_TRUE(display.startWindowManager()) << "openbox did not start";
    ProgramFolder folder;

    std::vector<std::pair<int, int>> sizes;
    for (int start = 0; start < 3; ++start) {
        ChildProcess trainer(folder.trainerStart(display.environment()));
        // The first start in a new folder offers to start practising at once;
        // declined, the program goes on as before.
        if (start == 0) {
            const auto offer = display.waitForWindow("^Start Practising$", windowTimeout);
            ASSERT_TRUE(offer) << folder.read("trainer-errors.txt");
            ASSERT_TRUE(display.key(*offer, {"alt+n"}));
        }
        // From the second start on, the stored contest is offered first.
        if (start > 0) {
            const auto question = display.waitForWindow("^Current Contest$", windowTimeout);
            ASSERT_TRUE(question) << folder.read("trainer-errors.txt");
            ASSERT_TRUE(display.key(*question, {"alt+y"}));
        }
        const auto window = display.waitForWindow("Simulator", windowTimeout);
        ASSERT_TRUE(window) << "the main window did not appear; " << folder.read("trainer-errors.txt");
        const auto frame = display.waitForFrame(*window, windowTimeout);
        ASSERT_TRUE(frame) << "the window manager drew no frame";
        EXPECT_GT((*frame)[2], 0) << "a title bar above the window";
        const auto size = display.windowSize(*window);
        ASSERT_TRUE(size);
        sizes.push_back(*size);

        // File > Exit: the menu bar's "File", then its last item.
        ASSERT_TRUE(display.click(*window, 14, 10));
        ASSERT_TRUE(display.pressKeys({"Up", "Return"}));
        const auto status = trainer.waitExit(windowTimeout);
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_EQ(*status, 0) << folder.read("trainer-errors.txt");
        ASSERT_TRUE(folder.exists("MainDisplayRestart.rst"));
    }
    EXPECT_EQ(sizes[1], sizes[0]) << "the second start";
    EXPECT_EQ(sizes[2], sizes[0]) << "the third start";
}

} // namespace
} // namespace zpt::e2e
