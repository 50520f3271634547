/*
 * Works out where the program keeps its data and creates that folder on first use.
 * dataFolderOfThisProgram gathers the facts of the running process: program folder, whether it is
 * writable, XDG_DATA_HOME and the home folder. It hands them to chooseDataFolder, which reads
 * nothing from the system beyond one directory check. prepareDataFolder then acts on that choice,
 * copying the shipped files with copyMissing.
 */
#include "core/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/PathCatalogue.h"
#include "core/TextFile.h"

namespace zpt {
namespace {

namespace fs = std::filesystem;

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME wins even if it names a missing folder; the password entry of the real user is asked only
// when HOME is unset or empty, and an empty result is still possible.
std::string homeFolder()
{
    std::string home = environmentValue("HOME");
    if (home.empty())
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
            home = user->pw_dir;
    return home;
}

bool isProgram(const fs::directory_entry& entry, std::error_code& error)
{
    const auto permissions = entry.status(error).permissions();
    // Any one of the three execute bits marks the file as a program, which copyMissing leaves
    // behind.
    return (permissions & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

void copyMissing(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = to / it->path().filename();
        if (it->is_directory(error)) {
            fs::create_directory(target, error);
            copyMissing(it->path(), target);
        } else if (it->is_regular_file(error) && !isProgram(*it, error)) {
            // skip_existing keeps a file already in the user folder as the user left it.
            fs::copy_file(it->path(), target, fs::copy_options::skip_existing, error);
            // Writable by the user, whatever the shipped file's mode was.
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
        }
        // Clearing after each entry keeps one failed copy, mode change or sub-folder from ending
        // the walk; only an error from opening or stepping the iterator ends it.
        error.clear();
    }
}

} // namespace

DataFolder chooseDataFolder(const DataFolderFacts& facts)
{
    const fs::path program(facts.programFolder);
    const fs::path shared = program.parent_path() / installedDataFolder;
    // Example: program folder /usr/bin with /usr/share/zpt-simulator present is the installed
    // layout; /opt/zpt, writable, is the portable folder.
    const bool installedLayout = program.filename() == "bin" && directoryExists(shared.string());
    if (!installedLayout && facts.programFolderWritable)
        return DataFolder{facts.programFolder, "", false};
    // A relative XDG_DATA_HOME is to be ignored.
    std::string base = facts.xdgDataHome;
    if (base.empty() || base.front() != '/') {
        if (facts.home.empty())
            return DataFolder{facts.programFolder, "", false};
        base = facts.home + "/.local/share";
    }
    // The loop keeps a lone "/", so "/data//" becomes "/data" and the result
    // "/data/ZPT-Simulator".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return DataFolder{base + "/" + userDataFolderName, installedLayout ? shared.string() : facts.programFolder, true};
}

DataFolder dataFolderOfThisProgram()
{
    DataFolderFacts facts;
    facts.programFolder = programFolderOfExecutable();
    facts.programFolderWritable = ::access(facts.programFolder.c_str(), W_OK) == 0;
    facts.xdgDataHome = environmentValue("XDG_DATA_HOME");
    facts.home = homeFolder();
    return chooseDataFolder(facts);
}

void prepareDataFolder(const DataFolder& folder)
{
    // Filling only a folder that does not exist yet is what keeps files the user deleted from
    // coming back on the next start.
    if (!folder.installed || directoryExists(folder.path))
        return;
    std::error_code error;
    fs::create_directories(folder.path, error);
    if (error)
        return;
    ::chmod(folder.path.c_str(), 0700);
    if (!folder.shippedFolder.empty())
        copyMissing(folder.shippedFolder, folder.path);
}

} // namespace zpt
