/*
 * Maps each PathEntry to a full path below the program folder. The names table is indexed by the
 * enum's number, so its order must match the enum values one for one. The constructor builds every
 * path once and creates the directory entries. Later reads are plain array lookups; only the
 * caller pool slot can be replaced afterwards.
 */
#include "core/PathCatalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/TextFile.h"

namespace zpt {
namespace {

constexpr const char* names[pathEntryCount] = {
    "ContestRestart.rst",
    "CommRestart.rst",
    "UserRestart.rst",
    "CallersToSendRestart.rst",
    "ImportMembersRestart.rst",
    "ConfigRestart.rst",
    "ARRL-DX-Powers.txt",
    "ArduinoTestRestart.rst",
    "MainDisplayRestart.rst",
    "Documents/ZPT-Simulator-UserNotes.pdf",
    "Documents/ZPT-Simulator-BuildNotes.pdf",
    "Documents/MCP41010-DataSheet.pdf",
    "Documents/LM358-DataSheet.pdf",
    "CallersSourceData.txt",
    "ZPT-Simulator-Logs",
    "ZPT-Simulator-Logs/ARRL-DX-Logs",
    "ZPT-Simulator-Logs/ZPT-Logs",
    "Documents",
};

void makeDirectory(const std::string& path)
{
    if (!directoryExists(path))
        ::mkdir(path.c_str(), 0777); // a failure shows later, when a file is written there
}

} // namespace

std::string executablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink writes no terminating NUL; a result that fills the whole buffer may be cut
        // short, so the buffer is doubled and the call repeated.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string programFolderOfExecutable()
{
    const std::string exe = executablePath();
    const auto slash = exe.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return exe.substr(0, slash);
}

PathCatalogue::PathCatalogue(std::string programFolder) : programFolder_(std::move(programFolder))
{
    // Trailing slashes are removed so names join with a single "/"; a lone "/" is kept.
    while (programFolder_.size() > 1 && programFolder_.back() == '/')
        programFolder_.pop_back();
    for (int i = 0; i < pathEntryCount; ++i) {
        paths_[static_cast<std::size_t>(i)] = programFolder_ + "/" + names[i];
        const auto entry = static_cast<PathEntry>(i);
        if (entry == PathEntry::LogsDir || entry == PathEntry::ArrlDxLogsDir ||
            entry == PathEntry::ZptLogsDir || entry == PathEntry::DocumentsDir)
            makeDirectory(paths_[static_cast<std::size_t>(i)]);
    }
}

const std::string& PathCatalogue::operator[](PathEntry entry) const
{
    return paths_[static_cast<std::size_t>(entry)];
}

void PathCatalogue::setCallerPool(std::string path)
{
    // Only this slot changes; programFolder and every other entry stay as built.
    paths_[static_cast<std::size_t>(PathEntry::CallersSourceData)] = std::move(path);
}

const char* PathCatalogue::relativeName(PathEntry entry)
{
    // Gives the bare name from the table, without the program folder in front.
    return names[static_cast<int>(entry)];
}

} // namespace zpt
