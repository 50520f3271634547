// The Statistics window is loaded from its module beside the program when it is
// first opened; without the module the trainer says so and goes on.

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "VirtualDisplay.h"

namespace zpt::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto windowTimeout = 60s;

struct ModuleCase {
    const char* name;
    bool moduleThere;
    const char* windowTitle;   // what Scores > Statistics shows
};

class StatisticsModule : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(StatisticsModule, scoresStatisticsShowsTheWindowOrSaysWhyNot)
{
    const ModuleCase& c = GetParam();
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!toolInstalled(tool))
            GTEST_SKIP() << tool << " is needed (tools/setup.sh installs it)";
    VirtualDisplay display;
    ASSERT_TRUE(display.available()) << "the virtual display did not start";
    ProgramFolder folder;
    if (!c.moduleThere)
        std::filesystem::remove(folder.file("zpt-statistics.so"));

    ChildProcess trainer(folder.trainerStart(display.environment()));
    const auto offer = display.waitForWindow("^Start Practising$", windowTimeout);
    ASSERT_TRUE(offer) << folder.read("trainer-errors.txt");
    ASSERT_TRUE(display.key(*offer, {"alt+n"}));
    const auto window = display.waitForWindow("Simulator", windowTimeout);
    ASSERT_TRUE(window) << folder.read("trainer-errors.txt");

    // Scores, then its last item.
    ASSERT_TRUE(display.key(*window, {"alt+c"}));
    ASSERT_TRUE(display.pressKeys({"Up", "Return"}));
    const auto shown = display.waitForWindow(c.windowTitle, windowTimeout);
    ASSERT_TRUE(shown) << folder.read("trainer-errors.txt");
    ASSERT_TRUE(display.key(*shown, {"Escape"}));
    ASSERT_TRUE(display.waitForWindowGone(c.windowTitle, windowTimeout));

    // The trainer goes on: File > Exit ends it as usual.
    ASSERT_TRUE(display.key(*window, {"alt+f"}));
    ASSERT_TRUE(display.pressKeys({"Up", "Return"}));
    const auto status = trainer.waitExit(windowTimeout);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_EQ(*status, 0) << folder.read("trainer-errors.txt");
}

INSTANTIATE_TEST_SUITE_P(Cases, StatisticsModule,
                         ::testing::Values(ModuleCase{"loaded", true, "^Statistics$"},
                                           // The message box, titled with the program's name.
                                           ModuleCase{"missing", false, "^ZPT Simulator$"}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace zpt::e2e
