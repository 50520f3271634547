#include "app/Trainer.h"

#include "engine/TextFile.h"
#include "keyer/PortSettings.h"

namespace zpt {

Trainer::Trainer(const std::string& programFolder, TrainerSeams seams)
    : seams_(seams), paths_(programFolder)
{
}

void Trainer::formCreate()
{
    state_ = MainState{};
    state_.contestChanged = false;
    state_.nextCallerIndex = 0;
    state_.poolSize = 0;
    state_.openEnded = true;
    state_.unsavedQsos = false;
    state_.logSaved = false;
    state_.randomCallers = false;
    state_.prefillBonus = false;

    state_.contestName = vexilContestName;
    state_.contest = contestFromName(state_.contestName);

    const std::string& callers = paths_[PathEntry::CallersToSendRestart];
    if (fileExists(callers))
        state_.callersToSend = readLines(callers);

    state_.exchangeSent = false;
    state_.startup = StartupAnswers{};
    state_.startup.reconnectPort = askReconnect(paths_[PathEntry::CommRestart], seams_.prompts);
}

} // namespace zpt
