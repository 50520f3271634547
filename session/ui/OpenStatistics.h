#pragma once

#include <string>

#include "session/ui/Statistics.h"

class QWidget;

namespace zpt {

// What Scores > "Statistics" opens the window with.
struct StatisticsRequest {
    History& history;
    const PathCatalogue& paths;
    Dialogs& dialogs;
    Prompts& prompts;
    QWidget* parent;
    // Why practice is not being recorded (empty when it is).
    std::string recordingNote;
    // The contest "Practise my weak spots" builds a pool for, and what it does with it.
    std::string contest;
    TfmStatistics::WeakSpotsAction weakSpots;
};

} // namespace zpt

// Opens the Statistics window and returns when it is closed. The window and the
// charting library it draws with are a module of their own, loaded when the
// window is first opened: most starts of the trainer never show it. The name
// has C linkage so the loader finds it in the module.
extern "C" void zptOpenStatistics(const zpt::StatisticsRequest& request);
