/*
 * Lists the selectable contests, reads and writes the stored contest name, and runs the
 * change-contest sequence. changeContest takes a choice from Dialogs, updates MainState, then
 * calls four caller-supplied steps in a fixed order, skipping any that are empty.
 */
#include "settings/ContestSelection.h"

#include "contest/ContestDefinition.h"
#include "core/Dialogs.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

constexpr std::size_t contestNameWidth = 20;

// Lets any ContestChangeSteps member be left unset without a bad_function_call.
void run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

std::vector<std::string> contestItems()
{
    // The two built-ins always come first, followed by the catalogue's contests in catalogue
    // order.
    std::vector<std::string> items{vexilContestName, arrlContestName};
    for (const auto& defined : contest::catalogue().contests())
        items.push_back(defined.name);
    return items;
}

std::optional<std::size_t> contestItemFor(const std::string& contestName)
{
    return selectListItem(contestItems(), contestName);
}

std::string readStoredContest(const std::string& path)
{
    // A missing file yields the built-in name; an existing file without CONTEST_NAME leaves name
    // empty.
    if (!fileExists(path))
        return vexilContestName;
    std::string name;
    readSettingsFile(path, {{"CONTEST_NAME", [&name](const std::string& v) { name = boundedCopy(v, contestNameWidth); }}});
    return name;
}

void storeContest(const std::string& path, const std::string& contestName)
{
    writeSettingsFile(path, {{"CONTEST_NAME", contestName}});
}

bool changeContest(MainState& state, Dialogs& dialogs, const ContestChangeSteps& steps)
{
    const auto chosen = dialogs.showSelectContest(state.contestName);
    if (!chosen)
        return false;
    // Set even when the same contest is chosen again, since any applied choice counts as a change.
    state.contestChanged = true;
    state.contestName = boundedCopy(*chosen, contestNameWidth);
    state.contest = contestFromName(state.contestName);
    run(steps.applyContestToWindow);
    // The stored pool belongs to the contest left behind.
    state.startup.keepPool = false;
    // Runs after keepPool is cleared, so the caller-pool step sees the stored pool as discarded.
    run(steps.buildCallersToSend);
    run(steps.showConfigSession);
    run(steps.showSetupUser);
    return true;
}

} // namespace zpt
