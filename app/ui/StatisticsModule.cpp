#include "app/ui/StatisticsModule.h"

#include <filesystem>

#include <QLibrary>

#include "core/PathCatalogue.h"
#include "core/Prompts.h"
#include "session/ui/OpenStatistics.h"

// Present when the window is linked into the same program (the tests); the
// trainer itself leaves it out and loads the module instead.
extern "C" void zptOpenStatistics(const zpt::StatisticsRequest& request) __attribute__((weak));

namespace zpt {

std::vector<std::string> statisticsModuleCandidates(const std::string& programPath)
{
    const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
    return {(folder / statisticsModuleName).string(),
            (folder.parent_path() / ZPT_STATISTICS_MODULE_DIR / statisticsModuleName).string()};
}

void openStatisticsWindow(const StatisticsRequest& request)
{
    using Open = void (*)(const StatisticsRequest&);
    // Loaded once and kept for the rest of the run.
    static Open loaded = nullptr;
    if (zptOpenStatistics) {
        zptOpenStatistics(request);
        return;
    }
    if (!loaded) {
        std::string why;
        for (const std::string& candidate : statisticsModuleCandidates(executablePath())) {
            if (!std::filesystem::exists(candidate))
                continue;
            QLibrary module(QString::fromStdString(candidate));
            loaded = reinterpret_cast<Open>(module.resolve("zptOpenStatistics"));
            if (loaded)
                break;
            why = " (" + module.errorString().toStdString() + ")";
        }
        if (!loaded) {
            request.prompts.message("ERROR: The Statistics window cannot be shown: its part of the program, " +
                                    std::string(statisticsModuleName) + ", is missing beside " +
                                    executablePath() + " or does not load" + why + ".");
            return;
        }
    }
    loaded(request);
}

} // namespace zpt
