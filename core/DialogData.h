#pragma once

#include <string>

#include "core/MainState.h"

namespace zpt {

// The values that cross the Dialogs seam: what a window is handed before it shows
// and what it gives back.

// The choices of the session configuration window, as stored in ConfigRestart.rst.
struct SessionConfig {
    std::string duration;      // "1" ... "60", or empty when no length was chosen
    bool openEnded = false;
    bool randomCallers = false;
    bool prefillBonus = false;
    bool rubberClock = false;  // a QSO under way at the end may be completed
};

// What the main window hands the configuration window before it shows: where the
// file is, the boxes ticked from the main window state, and the contest.
struct SessionConfigRequest {
    std::string settingsPath;
    bool openEnded = true;
    bool randomCallers = false;
    Contest contest = Contest::VexilZpt;
    std::string pileupPath;   // PileupRestart.rst: how many callers answer at once
};

// What build callers to send hands to the import window before it is shown.
struct ImportSetup {
    Contest contest = Contest::VexilZpt;
    std::string contestName;       // a contest defined by a file is found by it
    std::string instructions;
    std::string settingsPath;      // ImportMembersRestart.rst
    std::string poolPath;          // the current caller pool file
    std::string sourceFolder;      // where the browse windows start
    std::string destinationFolder;
    std::string powerListPath;     // ARRL-DX-Powers.txt
    bool clearSource = false;      // the contest has changed since the last import
};

} // namespace zpt
