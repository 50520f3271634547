#pragma once

#include <optional>
#include <string>

#include "core/DateTime.h"
#include "core/MainState.h"
#include "core/PathCatalogue.h"

namespace zpt {

class Prompts;

// The note, in the program folder, of a session log written when the program
// was made to end; the next start tells the user where that log is.
inline constexpr const char* unsavedLogNoteName = "UnsavedLogRestart.rst";
inline constexpr const char* unsavedLogTitle = "Unsaved Session Log";

// The proposed log file name with "-unsaved" before ".log".
std::string unsavedLogFileName(const std::string& operatorCall, DateTime local);

// A path in the folder for the unsaved log that no other file has: the name
// itself, else with "-2", "-3", ... before ".log". The file is made empty at once,
// so two programs never take the same one.
std::string reserveUnsavedLogPath(const std::string& folder, const std::string& name);

// When the program is made to end (a signal, the desktop's logout) with a log
// no save has written, the log (closed as Stop closes it, when the session still
// runs) goes into the contest's log folder under the unsaved name, and the note
// remembers where. `closed` holds the session log to write, closing lines
// included. Nothing is written when nothing is unsaved. Returns the path written.
std::optional<std::string> writeUnsavedLog(const MainState& closed, const PathCatalogue& paths, DateTime local);

// At start: says once where the log of the last forced end was written.
void tellOfUnsavedLog(const PathCatalogue& paths, Prompts& prompts);

} // namespace zpt
