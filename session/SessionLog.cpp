#include "session/SessionLog.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "app/Dialogs.h"
#include "app/Prompts.h"
#include "engine/Clock.h"
#include "engine/TextFile.h"
#include "engine/Utility.h"
#include "session/ScoringSummary.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

constexpr std::string_view startedAt = " started at: ";
constexpr std::string_view pausedAt = "Session paused at: ";
constexpr std::string_view resumedAt = "Session resumed at: ";

// Reads "yyyy-mm-dd hhnn" at the start of the text back into a time.
std::optional<DateTime> parseLogTime(std::string_view text)
{
    constexpr std::string_view shape = "dddd-dd-dd dddd";
    if (text.size() < shape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i])
            return std::nullopt;
    }
    auto field = [text](std::size_t at, std::size_t n) {
        int value = 0;
        for (std::size_t i = at; i < at + n; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    CivilTime t;
    t.year = field(0, 4);
    t.month = field(5, 2);
    t.day = field(8, 2);
    t.hour = field(11, 2);
    t.minute = field(13, 2);
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59)
        return std::nullopt;
    return encodeDateTime(t);
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::optional<DateTime> startTimeOf(std::string_view line)
{
    if (!startsWith(line, "Open-ended session") && !startsWith(line, "Session of "))
        return std::nullopt;
    const auto at = line.find(startedAt);
    if (at == std::string_view::npos)
        return std::nullopt;
    return parseLogTime(line.substr(at + startedAt.size()));
}

std::string numberText(std::string_view value) { return std::to_string(decimalToInt(value)); }

bool askToSave(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts, const Clock& clock,
               const std::string& title, const std::string& text)
{
    if (!logNeedsSaving(state))
        return true;
    if (!prompts.question(title, text, NoticeIcon::Warning))
        return true;
    return saveSessionLog(state, paths, dialogs, prompts, clock) != SaveOutcome::Failed;
}

} // namespace

std::string logTimeText(DateTime utc) { return formatDateTime("yyyy-mm-dd hhnn", utc); }

std::string sessionStoppedLine(DateTime utc) { return "Session stopped at: " + logTimeText(utc); }

std::uint32_t minutesRun(const std::vector<std::string>& sessionLog, DateTime stopUtc)
{
    std::optional<DateTime> segmentStart;
    bool paused = false;
    double days = 0;
    for (const auto& line : sessionLog) {
        if (!segmentStart) {
            segmentStart = startTimeOf(line);
            continue;
        }
        if (startsWith(line, pausedAt) && !paused) {
            if (const auto t = parseLogTime(std::string_view(line).substr(pausedAt.size()))) {
                days += *t - *segmentStart;
                paused = true;
            }
        } else if (startsWith(line, resumedAt) && paused) {
            if (const auto t = parseLogTime(std::string_view(line).substr(resumedAt.size()))) {
                segmentStart = t;
                paused = false;
            }
        }
    }
    if (!segmentStart)
        return 0;
    if (!paused) {
        // The stop counts to the minute, as the log's other times do.
        if (const auto stop = parseLogTime(logTimeText(stopUtc)))
            days += *stop - *segmentStart;
    }
    const double minutes = std::round(days * 1440.0);
    return minutes > 0 ? static_cast<std::uint32_t>(minutes) : 0;
}

std::vector<std::string> poolInformationBlock(const std::string& importMembersRestartPath)
{
    std::string source, poolFile, size, pitch, minSpeed, maxSpeed, minVolume, maxVolume;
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
    if (!exists)
        return {};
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

void closeSessionLog(MainState& state, const PathCatalogue& paths, DateTime utc)
{
    // The pool block is read first: a settings file that cannot be read stops
    // the closing before any line of it is written.
    const auto block = poolInformationBlock(paths[PathEntry::ImportMembersRestart]);
    const std::uint32_t ran = minutesRun(state.sessionLog, utc);
    state.sessionLog.push_back(sessionStoppedLine(utc));
    writeScoringSummary(state, ran);
    state.sessionLog.insert(state.sessionLog.end(), block.begin(), block.end());
}

const std::string& logFolder(const PathCatalogue& paths, Contest contest)
{
    return paths[contest == Contest::ArrlDxCw ? PathEntry::ArrlDxLogsDir : PathEntry::ZptLogsDir];
}

std::string proposedLogFileName(const std::string& operatorCall, DateTime local)
{
    std::string name = operatorCall + formatDateTime("-yyyy-mm-dd-hhnn", local) + ".log";
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F)
            c = '-';
    }
    return name;
}

SaveOutcome saveSessionLog(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                           const Clock& clock)
{
    const auto chosen = dialogs.chooseSaveFile(logFolder(paths, state.contest),
                                               proposedLogFileName(state.profile.operatorCall, clock.localNow()));
    if (!chosen)
        return SaveOutcome::Cancelled;
    try {
        writeLines(*chosen, state.sessionLog);
    } catch (const FileError& e) {
        prompts.error(e.what());
        return SaveOutcome::Failed;
    }
    state.logSaved = true;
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
    return askToSave(state, paths, dialogs, prompts, clock, "Confirm closing", "Do you want to save the session log?");
}

} // namespace zpt
