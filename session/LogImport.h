#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/PathCatalogue.h"
#include "session/History.h"

namespace zpt {

// A saved session log read back: the session and its judged QSOs.
struct ParsedLog {
    SessionRecord session;
    std::vector<QsoRecord> qsos;
    bool closed = false;   // it has its closing lines (the scoring summary)
};

// Reads the text of a log file the program saved. None when it is not one (no
// session start line followed by a contest's header line). QSO lines that do
// not have the review line's shape are skipped.
std::optional<ParsedLog> parseSessionLog(const std::vector<std::string>& lines);

// What an import of saved logs did.
struct LogImportReport {
    std::int32_t sessionsAdded = 0;
    std::int64_t qsosAdded = 0;
    std::int32_t alreadyInHistory = 0;    // the same file before, the session was recorded as it ran, or a
                                          // more complete file of the same session was taken
    std::int32_t sessionsReplaced = 0;    // shorter imports replaced by a more complete file
    std::vector<std::string> notLogs;     // files that are not session logs, or could not be read
    std::vector<std::string> conflicts;   // one line for each session found in more than one file

    // "Imported 3 sessions (57 QSOs); 2 already in the history; 1 not a session log: x.log"
    std::string text() const;
};

// The log files in the contests' log folders, sorted by name.
std::vector<std::string> savedLogFiles(const PathCatalogue& paths);

// Takes the files into the history, each once: a file with the same content
// as one taken before adds nothing, nor does a session already recorded live.
// When several files hold one session (a log saved mid-session, a cut copy),
// the most complete is taken, and it replaces a shorter import taken before.
LogImportReport importSavedLogs(History& history, const std::vector<std::string>& files);

} // namespace zpt
