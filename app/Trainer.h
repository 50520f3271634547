#pragma once

#include <string>

#include "app/MainState.h"
#include "app/PathCatalogue.h"

namespace zpt {

class MainView;
class Prompts;
class Dialogs;
class KeyerLink;
class Clock;
class Waiter;
class Random;

// The outside world as the trainer reaches it.
struct TrainerSeams {
    MainView& view;
    Prompts& prompts;
    Dialogs& dialogs;
    KeyerLink& keyer;
    Clock& clock;
    Waiter& waiter;
    Random& random;
};

// The main window's state and every operation behind its controls. The window
// forwards each event here as one call; no rule lives in the window.
class Trainer {
public:
    Trainer(const std::string& programFolder, TrainerSeams seams);

    // Runs once when the main window is created: state, catalogue, folders,
    // the stored contest and callers, the start-up questions.
    void formCreate();

    MainState& state() { return state_; }
    const MainState& state() const { return state_; }
    PathCatalogue& paths() { return paths_; }
    const PathCatalogue& paths() const { return paths_; }
    const TrainerSeams& seams() const { return seams_; }

private:
    TrainerSeams seams_;
    PathCatalogue paths_;
    MainState state_;
};

} // namespace zpt
