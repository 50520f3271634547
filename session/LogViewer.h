#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/MainState.h"
#include "core/PathCatalogue.h"

namespace zpt {

class Dialogs;

// The two items of the viewer's radio group, by index.
enum class LogFilter : int { Complete = 0, ErrorsOnly = 1 };

// Judging marks every wrongly copied field with this character, and no other
// line of a log holds it.
inline constexpr char errorMarker = '*';

// The lines the viewer shows: all of them, or only those with the error marker.
std::vector<std::string> filterLog(const std::vector<std::string>& lines, LogFilter filter);

// The notes under the log text that explain the review lines.
const std::array<std::string, 4>& logViewerNotes();

inline constexpr const char* currentLogCaption = "Viewing Your Current Log";

// Scores > View Your Current Log: a copy of the session log as it is now.
void viewCurrentLog(const MainState& state, Dialogs& dialogs);

// Scores > View a Previous Log: a log file chosen from the contest's log folder.
// Nothing is shown when the choice is cancelled; a file that cannot be read
// throws FileError.
void viewPreviousLog(const MainState& state, const PathCatalogue& paths, Dialogs& dialogs);

} // namespace zpt
