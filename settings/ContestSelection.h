#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/MainState.h"

namespace zpt {

class Dialogs;

// The contests of the selection list: the two built-in ones, then those the
// Contests folder defines, in list order.
std::vector<std::string> contestItems();

// The list item matching a contest name, ignoring case; none for other names.
std::optional<std::size_t> contestItemFor(const std::string& contestName);

// ContestRestart.rst: "Vexil ZPT" when the file does not exist, empty when it
// has no CONTEST_NAME; the name is cut to 20 characters.
std::string readStoredContest(const std::string& path);
void storeContest(const std::string& path, const std::string& contestName);

// What follows an applied contest; each may be cancelled on its own.
struct ContestChangeSteps {
    std::function<void()> applyContestToWindow;
    std::function<void()> buildCallersToSend;
    std::function<void()> showConfigSession;
    std::function<void()> showSetupUser;
};

// File > "Change Contest": shows the selection and, when applied (also with the
// same contest), switches the contest and leads through the caller pool import,
// the session configuration and the operator information. True when applied.
bool changeContest(MainState& state, Dialogs& dialogs, const ContestChangeSteps& steps);

} // namespace zpt
