/*
 * Writes the closing part of a session log and saves it. closeSessionLog appends the stop line,
 * the score card and a block read from the member-import settings. saveSessionLog lets the user
 * pick a file in the contest's log folder and writes every line. The state's logSaved and
 * unsavedQsos flags decide, through logNeedsSaving, whether the prompts of offerToSaveCurrentLog
 * and closeQuery ask at all.
 */
#include "session/SessionLog.h"

#include <filesystem>
#include <string_view>

#include "contest/ContestDefinition.h"
#include "core/Dialogs.h"
#include "core/Prompts.h"
#include "core/Clock.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "session/ScoringSummary.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// Settings values go through decimalToInt and back, so the block shows them as plain integers.
std::string numberText(std::string_view value) { return std::to_string(decimalToInt(value)); }

bool askToSave(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts, const Clock& clock,
               const std::string& title, const std::string& text)
{
    if (!logNeedsSaving(state))
        return true;
    // Declining the question lets the caller go on without saving, and so does cancelling the file
    // dialog, as only a failed write returns false.
    if (!prompts.question(title, text, NoticeIcon::Warning))
        return true;
    return saveSessionLog(state, paths, dialogs, prompts, clock) != SaveOutcome::Failed;
}

} // namespace

std::string logTimeText(DateTime utc) { return formatDateTime("yyyy-mm-dd hhnn", utc); }

std::string sessionStoppedLine(DateTime utc) { return "Session stopped at: " + logTimeText(utc); }

std::vector<std::string> poolInformationBlock(const std::string& importMembersRestartPath)
{
    std::string source, poolFile, size, pitch, minSpeed, maxSpeed, minVolume, maxVolume;
    // Each key gets a setter that stores its value in the matching local string; keys absent from
    // the file leave their string empty.
    auto text = [](std::string& into) { return [&into](const std::string& v) { into = v; }; };
    const bool exists = readSettingsFile(importMembersRestartPath,
                                         {{"MEMBERS_SOURCE", text(source)},
                                          {"SAVE_IMPORT_TO", text(poolFile)},
                                          {"NUM_CALLERS", text(size)},
                                          {"CALLERS_PITCH_LIMIT", text(pitch)},
                                          {"CALLERS_MIN_SPEED", text(minSpeed)},
                                          {"CALLERS_MAX_SPEED", text(maxSpeed)},
                                          {"CALLERS_MIN_VOLUME", text(minVolume)},
                                          {"CALLERS_MAX_VOLUME", text(maxVolume)}});
    // Without the settings file there is no pool block at all, not even its blank line.
    if (!exists)
        return {};
    // The creation time is the date of the pool file named in the settings.
    return {
        " ",
        "Pool information: ",
        "  Pool file: " + poolFile,
        "  Pool created: " + formatDateTime("yyyy-mm-dd hh:nn", fileDate(poolFile)),
        "  Source file: " + source,
        "  Pool size: " + numberText(size),
        "  Pitch limit: " + numberText(pitch),
        "  Speed range: " + numberText(minSpeed) + " - " + numberText(maxSpeed) + " WPM",
        "  Volume range: " + numberText(minVolume) + " - " + numberText(maxVolume) + " percent",
    };
}

void writePoolInformation(MainState& state, const PathCatalogue& paths)
{
    const auto block = poolInformationBlock(paths[PathEntry::ImportMembersRestart]);
    state.sessionLog.insert(state.sessionLog.end(), block.begin(), block.end());
}

void closeSessionLog(MainState& state, const PathCatalogue& paths, DateTime utc, std::uint32_t minutesRun)
{
    // The pool block is read first: a settings file that cannot be read stops
    // the closing before any line of it is written.
    const auto block = poolInformationBlock(paths[PathEntry::ImportMembersRestart]);
    state.sessionLog.push_back(sessionStoppedLine(utc));
    writeScoringSummary(state, minutesRun);
    state.sessionLog.insert(state.sessionLog.end(), block.begin(), block.end());
    // A log saved during the session lacks these closing lines.
    if (state.logSaved)
        markLogChanged(state);
}

const std::string& logFolder(const PathCatalogue& paths, Contest contest)
{
    // Only ARRL DX CW has its own folder; every other built-in contest shares one.
    return paths[contest == Contest::ArrlDxCw ? PathEntry::ArrlDxLogsDir : PathEntry::ZptLogsDir];
}

std::string logFolderFor(const PathCatalogue& paths, const MainState& state)
{
    const auto* defined = contest::definedContest(state.contestName);
    if (defined == nullptr)
        return logFolder(paths, state.contest);
    // A contest defined by a file logs into its own subfolder of the logs folder.
    const std::string folder = paths[PathEntry::LogsDir] + "/" + defined->logFolder;
    std::error_code ignored;
    // A folder that cannot be made shows when the log is written there.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string proposedLogFileName(const std::string& operatorCall, DateTime local)
{
    std::string name = operatorCall + formatDateTime("-yyyy-mm-dd-hhnn", local) + ".log";
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Slashes, control bytes and DEL become '-': an operator call of "K1ABC/P" gives a name
        // starting "K1ABC-P-".
        if (c == '/' || byte < 0x20 || byte == 0x7F)
            c = '-';
    }
    return name;
}

SaveOutcome saveSessionLog(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                           const Clock& clock)
{
    const auto chosen = dialogs.chooseSaveFile(logFolderFor(paths, state),
                                               proposedLogFileName(state.profile.operatorCall, clock.localNow()));
    if (!chosen)
        return SaveOutcome::Cancelled;
    try {
        writeLines(*chosen, state.sessionLog);
    } catch (const FileError& e) {
        prompts.error(e.what());
        // On a failed write the flags are left as they were, so the log still counts as needing a
        // save.
        return SaveOutcome::Failed;
    }
    state.logSaved = true;
    // After a save logNeedsSaving is false until logSaved is cleared again, whatever unsavedQsos
    // becomes.
    state.unsavedQsos = false;
    return SaveOutcome::Saved;
}

bool logNeedsSaving(const MainState& state) { return state.unsavedQsos && !state.logSaved; }

bool offerToSaveCurrentLog(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                           const Clock& clock)
{
    return askToSave(state, paths, dialogs, prompts, clock, "Warning", "Do you want to save the current log?");
}

bool closeQuery(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                const Clock& clock)
{
    // Differs from offerToSaveCurrentLog only in the question's title and text.
    return askToSave(state, paths, dialogs, prompts, clock, "Confirm closing", "Do you want to save the session log?");
}

} // namespace zpt
