#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/MainState.h"

namespace zpt {

class PathCatalogue;
class Prompts;

// The stored operator as the start-up question shows it, cut to maxLength; none
// when the contest's exchange cannot be sent from it: the club test needs the
// call, name and number, ARRL DX CW the call and the state or province. An
// operator stored for the other contest is ordinary, not a fault: nothing is
// reported, the question is just not asked and the first start opens the window.
std::optional<std::string> operatorSummary(const std::string& userRestartPath, Contest contest,
                                           std::size_t maxLength);

// The stored import choices as the start-up question shows them, cut to
// maxLength; none without a source file name or with a range value of 0.
std::optional<std::string> poolSummary(const std::string& importRestartPath, std::size_t maxLength);

// The questions that belong to other windows: whether to reconnect the stored
// port (asked second), and the session summary of the stored session settings
// (none when it cannot be formed). Either may be left empty: that question is
// then not asked.
struct OtherStartupQuestions {
    std::function<bool()> askReconnectPort;
    std::function<std::optional<std::string>(std::size_t maxLength)> sessionSummary;
};

// Asks, in order, whether to keep the stored contest, reconnect the port, keep
// the operator, the session settings and the caller pool; a question whose
// settings file is missing is not asked and its answer is No.
StartupAnswers askStartupQuestions(const PathCatalogue& paths, const std::string& contestName, Prompts& prompts,
                                   const OtherStartupQuestions& others);

// What prepare session does for each answer.
struct PrepareSteps {
    std::function<void()> showConnect;
    std::function<void()> applyContestToWindow;
    // The selection and, when applied, its follow-ups (pool, session, operator);
    // true when applied.
    std::function<bool()> changeContest;
    std::function<void()> loadOperatorProfile;
    std::function<void()> showSetupUser;      // loads the profile when applied
    std::function<void()> loadSessionSettings;
    std::function<void()> showConfigSession;
    std::function<void()> buildCallersToSend;
    std::function<void()> useStoredCallers;   // the first start goes on with the stored callers
};

// Acts on the start-up answers at a session start and clears them; afterwards
// only the kept contest remains. When the contest and the caller pool were both
// kept and callers to send were stored, the first start goes on with them. A
// contest applied here has just shown the pool, session and operator windows:
// they are not shown a second time (kept answers are still loaded from their
// files). True when the caller pool import was shown.
bool prepareSession(StartupAnswers& answers, bool haveStoredCallers, const PrepareSteps& steps);

} // namespace zpt
