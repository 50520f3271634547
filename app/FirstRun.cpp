/*
 * Decides whether a new user may be offered a quick start, and carries it out by making the
 * settings, caller pool and keyer connection from fixed choices instead of their windows.
 * offerQuickStart runs its steps in a fixed order: operator window, session settings, member
 * import, pool, keyer, session. It stops at the first step that fails or is cancelled and reports
 * how far it got. The main window's own work comes in through the QuickStartSteps callbacks.
 */
#include "app/FirstRun.h"

#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "core/Prompts.h"
#include "core/TextFile.h"
#include "engine/CallersToSend.h"
#include "pool/ImportSetup.h"
#include "settings/SessionConfig.h"

namespace zpt {
namespace {

constexpr const char* crlf = "\r\n";

} // namespace

bool firstStart(const PathCatalogue& paths)
{
    // Any one of the five restart files is enough to count as an earlier set-up.
    for (PathEntry entry : {PathEntry::ContestRestart, PathEntry::CommRestart, PathEntry::UserRestart,
                            PathEntry::ImportMembersRestart, PathEntry::ConfigRestart})
        if (fileExists(paths[entry]))
            return false;
    return true;
}

ImportChoices quickStartImportChoices(const PathCatalogue& paths)
{
    ImportChoices choices;
    choices.source = paths.programFolder() + "/" + sampleMemberList;
    choices.destination = paths[PathEntry::CallersSourceData];
    // The choices are given as text, as the import window's fields would hold them.
    choices.numCallers = "100";
    choices.pitchLimit = "100";
    choices.minSpeed = "20";
    choices.maxSpeed = "30";
    choices.minVolume = "50";
    choices.maxVolume = "100";
    return choices;
}

SessionConfig quickStartSessionConfig()
{
    SessionConfig config;
    config.duration = "10";
    config.openEnded = false;
    config.randomCallers = false;
    config.prefillBonus = false;
    // A QSO under way when the ten minutes are up may still be finished.
    config.rubberClock = true;
    return config;
}

std::string quickStartQuestion()
{
    std::string text = std::string("Welcome to ZPT Simulator.") + crlf + crlf;
    text += std::string("Start practising now? You type only your call, name and member number; the rest is "
                        "chosen for you:") + crlf;
    text += std::string("- the software keyer, which sounds through this computer (no hardware)") + crlf;
    text += std::string("- the club test, Vexil ZPT, in sessions of 10 minutes") + crlf;
    text += std::string("- 100 callers from the sample member list, at 20 to 30 wpm, within 100 Hz of your "
                        "side tone, at 50 to 100 % volume") + crlf + crlf;
    text += std::string("Each choice can be changed later in its window (menus File, Ports and Setup).") + crlf;
    text += "No: choose everything yourself at the first Start.";
    return text;
}

QuickStart offerQuickStart(MainState& state, PathCatalogue& paths, Prompts& prompts, Random& random,
                           const QuickStartSteps& steps)
{
    const ImportChoices importChoices = quickStartImportChoices(paths);
    // No offer is made without the sample list, since the import would have nothing to read.
    if (!firstStart(paths) || !fileExists(importChoices.source))
        return QuickStart::NotOffered;
    if (!prompts.question(quickStartTitle, quickStartQuestion(), NoticeIcon::Question))
        return QuickStart::Declined;

    // The contest is set before the operator window opens. The start-up answers are marked as kept
    // only after that window is applied, so a cancel returns before anything else changes.
    state.contestName = vexilContestName;
    state.contest = Contest::VexilZpt;
    if (!steps.showSetupUser())
        return QuickStart::Cancelled;
    state.startup.keepContest = true;
    state.startup.keepOperator = true;

    const SessionConfig config = quickStartSessionConfig();
    // The configuration is written to the settings file as well as taken into state, so the next
    // start finds these settings.
    writeSessionConfig(paths[PathEntry::ConfigRestart], config);
    steps.takeOverSessionConfig(config);
    state.startup.keepSession = true;

    // The import runs as its window would run it: the same checks, messages and files.
    MemberImport import(prompts, random);
    import.setup(importSetupFor(state, paths));
    import.activate();
    import.choices() = importChoices;
    import.process();
    // A failed import has said why; asking to use its (missing) result would only say it again.
    if (!import.applyEnabled() || !import.useAsCallers())
        return QuickStart::Incomplete;
    const auto outcome = import.outcome();
    if (!outcome)
        return QuickStart::Incomplete;
    takeCallerPoolIntoUse(state, paths, outcome->poolPath, prompts, random);
    state.startup.keepPool = true;

    // A failure here leaves the pool and settings already in place; only the session is not
    // started.
    if (!steps.connectSoftKeyer())
        return QuickStart::Incomplete;
    steps.startSession();
    return QuickStart::Started;
}

} // namespace zpt
