#include "session/UnsavedLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <string_view>

#include "core/Prompts.h"
#include "core/TextFile.h"
#include "session/SessionLog.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

std::string notePath(const PathCatalogue& paths) { return paths.programFolder() + "/" + unsavedLogNoteName; }

} // namespace

std::string reserveUnsavedLogPath(const std::string& folder, const std::string& name)
{
    // Two programs ended by the same signal in the same minute propose the same
    // name: the file is made here, and only by one of them, before it is written.
    const std::size_t dot = name.size() - std::string_view(".log").size();
    for (int n = 1;; ++n) {
        const std::string path =
            folder + "/" + (n == 1 ? name : name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Another error (a folder that cannot be written) is reported by the write itself.
        if (errno != EEXIST || n >= 1000)
            return path;
    }
}

std::string unsavedLogFileName(const std::string& operatorCall, DateTime local)
{
    std::string name = proposedLogFileName(operatorCall, local);
    name.insert(name.size() - std::string_view(".log").size(), "-unsaved");
    return name;
}

std::optional<std::string> writeUnsavedLog(const MainState& closed, const PathCatalogue& paths, DateTime local)
{
    if (!logNeedsSaving(closed))
        return std::nullopt;
    const std::string path = reserveUnsavedLogPath(logFolderFor(paths, closed),
                                                   unsavedLogFileName(closed.profile.operatorCall, local));
    writeLines(path, closed.sessionLog);
    writeSettingsFile(notePath(paths), {{"UNSAVED_LOG", path}});
    return path;
}

void tellOfUnsavedLog(const PathCatalogue& paths, Prompts& prompts)
{
    const std::string note = notePath(paths);
    std::string path;
    if (!readSettingsFile(note, {{"UNSAVED_LOG", [&path](const std::string& v) { path = v; }}}))
        return;
    // Removed first: the user is told once, even when the program is ended again at once.
    ::unlink(note.c_str());
    if (path.empty())
        return;
    prompts.notice(unsavedLogTitle,
                   "The program was ended before the last session log was saved. That log was written to\n" +
                       path + "\nOpen it with Scores > View a Previous Log.",
                   NoticeIcon::Information);
}

} // namespace zpt
