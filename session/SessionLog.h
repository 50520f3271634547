#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "core/DateTime.h"

namespace zpt {

class Clock;
class Dialogs;
class Prompts;

// A time as the session log writes it: "2017-01-07 1405".
std::string logTimeText(DateTime utc);

// "Session stopped at: " and the time.
std::string sessionStoppedLine(DateTime utc);

// The nine lines that describe the caller pool, from ImportMembersRestart.rst;
// none when that file does not exist. A key missing from the file shows as an
// empty text or 0; a pool file that cannot be read shows 1899-12-30 00:00.
std::vector<std::string> poolInformationBlock(const std::string& importMembersRestartPath);

// Appends the pool information block to the session log.
void writePoolInformation(MainState& state, const PathCatalogue& paths);

// Closes the log of a session that was stopped or ran out: the stopped line,
// the scoring summary and the pool information block. The minutes the session
// ran (its pauses left out) rate a session without a fixed length.
void closeSessionLog(MainState& state, const PathCatalogue& paths, DateTime utc, std::uint32_t minutesRun);

// The folder the log dialogs start in: the contest's own log folder.
const std::string& logFolder(const PathCatalogue& paths, Contest contest);
// The log folder of the chosen contest: a contest defined by a file has a folder
// of its own under ZPT-Simulator-Logs, made when it is missing.
std::string logFolderFor(const PathCatalogue& paths, const MainState& state);

// Operator call + "-yyyy-mm-dd-hhnn" (local time) + ".log". Characters a file
// name cannot hold ("/" of a portable call, control characters) become "-".
std::string proposedLogFileName(const std::string& operatorCall, DateTime local);

enum class SaveOutcome { Saved, Cancelled, Failed };

// Offers the save dialog and writes the whole session log (CR LF lines) in
// place of the chosen file. A save that fails is reported, leaves any file that
// was there untouched and the flags as they were.
SaveOutcome saveSessionLog(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                           const Clock& clock);

// Whether the session log holds judged QSOs that have not been saved.
bool logNeedsSaving(const MainState& state);

// Start's question and File > Exit's: "Do you want to save the current log?"
// under "Warning", then the save on Yes. Returns whether the action may go on:
// false only when the save failed.
bool offerToSaveCurrentLog(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                           const Clock& clock);

// The close query: "Do you want to save the session log?" under "Confirm
// closing", then the save on Yes. Returns whether the window may close.
bool closeQuery(MainState& state, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                const Clock& clock);

} // namespace zpt
