#pragma once

#include <string>
#include <vector>

namespace zpt {

struct StatisticsRequest;

// The file the Statistics window is built into, beside the program (its folder,
// or the library folder's zpt-simulator/ beside bin/ when installed).
inline constexpr const char* statisticsModuleName = "zpt-statistics.so";

// Opens the Statistics window: linked in, or else from its module, loaded the
// first time. A module that is missing or does not load is named in an "ERROR:"
// message through the request's prompts, and nothing else happens.
void openStatisticsWindow(const StatisticsRequest& request);

// Where the module is looked for, first found first, for the program at `programPath`.
std::vector<std::string> statisticsModuleCandidates(const std::string& programPath);

} // namespace zpt
