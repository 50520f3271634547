/*
 * Supports the log viewer. filterLog passes either every line or only those containing
 * errorMarker, and logViewerNotes supplies four fixed explanatory notes. The two view functions
 * hand either the current session's in-memory log or a chosen saved file's lines to the dialogs
 * for display.
 */
#include "session/LogViewer.h"

#include "core/Dialogs.h"
#include "core/TextFile.h"
#include "session/SessionLog.h"

namespace zpt {

std::vector<std::string> filterLog(const std::vector<std::string>& lines, LogFilter filter)
{
    if (filter == LogFilter::Complete)
        return lines;
    std::vector<std::string> errors;
    for (const auto& line : lines)
        if (line.find(errorMarker) != std::string::npos)
            errors.push_back(line);
    return errors;
}

const std::array<std::string, 4>& logViewerNotes()
{
    // Built on the first call and returned by reference on every later one.
    static const std::array<std::string, 4> notes{
        "Note 1: Your logging entries are on the left followed on the right by review comments.",
        "Note 2: In the case of logging errors the correct items are shown instead of OK",
        "Note 3: The last three entries on the right are points, and pitch and speed of the responder",
        "Note 4: Bonus! indicates that the name was entered before other station started his exchange",
    };
    return notes;
}

void viewCurrentLog(const MainState& state, Dialogs& dialogs)
{
    dialogs.showViewLog(currentLogCaption, state.sessionLog);
}

void viewPreviousLog(const MainState& state, const PathCatalogue& paths, Dialogs& dialogs)
{
    // The chooser starts in the log folder for the current state; nothing is shown when no file is
    // chosen.
    const auto chosen = dialogs.chooseOpenFile(logFolderFor(paths, state));
    if (!chosen)
        return;
    const auto lines = readLines(*chosen);
    dialogs.showViewLog("Viewing " + *chosen, lines);
}

} // namespace zpt
