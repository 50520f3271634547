#pragma once

#include <functional>
#include <string>

#include "core/DialogData.h"
#include "pool/MemberImport.h"

namespace zpt {

struct MainState;
class PathCatalogue;
class Prompts;
class Random;

// The first start in a folder: no settings file exists yet, so nothing was
// ever set up here.
bool firstStart(const PathCatalogue& paths);

// What the quick start chooses for a new user; each stays reachable in its
// window afterwards. The callers come from the shipped sample member list.
ImportChoices quickStartImportChoices(const PathCatalogue& paths);
SessionConfig quickStartSessionConfig();

inline constexpr const char* quickStartTitle = "Start Practising";
std::string quickStartQuestion();

// What the quick start asks of the main window.
struct QuickStartSteps {
    // The operator window, which offers its defaults; true when applied (the
    // operator profile is then loaded).
    std::function<bool()> showSetupUser;
    std::function<void(const SessionConfig&)> takeOverSessionConfig;
    // Connects the keyer port to the software keyer; true when it is open.
    std::function<bool()> connectSoftKeyer;
    std::function<void()> startSession;
};

enum class QuickStart {
    NotOffered,  // settings exist, or there is no sample list to build callers from
    Declined,    // the user chose to set things up himself: nothing was written
    Cancelled,   // the operator window was cancelled: nothing was written
    Incomplete,  // a step failed and said why; what succeeded is kept for the next start
    Started,     // a session runs: Enter or F1 calls CQ and brings the first caller
};

// On the first start offers to practise at once. On Yes only the operator
// window opens (call, name and number to type); then the session settings and
// the caller pool are made from the quick-start choices without their windows,
// the software keyer is connected and a session starts. The start-up answers
// are set so the session start takes the new settings as kept. A user who
// says No gets the ordinary first start.
QuickStart offerQuickStart(MainState& state, PathCatalogue& paths, Prompts& prompts, Random& random,
                           const QuickStartSteps& steps);

} // namespace zpt
