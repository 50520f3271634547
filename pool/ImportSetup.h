#pragma once

#include <string>

#include "app/MainState.h"

namespace zpt {

class PathCatalogue;

// What build callers to send hands to the import window before it is shown.
struct ImportSetup {
    Contest contest = Contest::VexilZpt;
    std::string instructions;
    std::string settingsPath;      // ImportMembersRestart.rst
    std::string poolPath;          // the current caller pool file
    std::string sourceFolder;      // where the browse windows start
    std::string destinationFolder;
    std::string powerListPath;     // ARRL-DX-Powers.txt
    bool clearSource = false;      // the contest has changed since the last import
};

// What the import window gives back when its result was taken into use.
struct ImportOutcome {
    std::string poolPath;  // the pool file written by the import
    int poolSize = 0;      // lines in it
    int drawCount = 0;     // the chosen pool size: how many callers to send to draw
};

// The import window's setup for the current contest and caller pool.
ImportSetup importSetupFor(const MainState& state, const PathCatalogue& paths);

} // namespace zpt
