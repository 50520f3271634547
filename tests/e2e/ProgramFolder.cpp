#include "ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace zpt::e2e {
namespace fs = std::filesystem;

namespace {

// With ZPT_E2E_VALGRIND set, the trainer and the keyer run under valgrind's
// memcheck: an invalid read or write, a use of an uninitialised value, or a block
// the program itself lost makes it end with status 99, and valgrind's report goes
// into the program's error file, or into ZPT_E2E_VALGRIND_LOGS when that names a
// folder. What the platform's libraries keep until exit is not the program's and
// is suppressed.
std::vector<std::string> checked(std::vector<std::string> argv)
{
    const char* wanted = std::getenv("ZPT_E2E_VALGRIND");
    if (!wanted || !*wanted || std::string(wanted) == "0")
        return argv;
    std::vector<std::string> wrapped{"valgrind",
                                     "--tool=memcheck",
                                     "--error-exitcode=99",
                                     "--leak-check=full",
                                     "--show-leak-kinds=definite,indirect",
                                     "--errors-for-leak-kinds=definite,indirect",
                                     "--num-callers=40",
                                     // A library's helper child (forked, never executed) would
                                     // report the parent's heap as its own leaks.
                                     "--child-silent-after-fork=yes",
                                     "--suppressions=" ZPT_E2E_FOLDER "/platform.valgrind.supp"};
    const char* logs = std::getenv("ZPT_E2E_VALGRIND_LOGS");
    if (logs && *logs)
        wrapped.push_back(std::string("--log-file=") + logs + "/" + fs::path(argv.front()).filename().string() +
                          "-%p.txt");
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

} // namespace

ProgramFolder::ProgramFolder()
{
    fs::copy_file(ZPT_PROGRAM, program());
    fs::copy_file(ZPT_STATISTICS_MODULE, file(fs::path(ZPT_STATISTICS_MODULE).filename().string()));
    for (const auto& entry : fs::directory_iterator(ZPT_DATA_FOLDER))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), file(entry.path().filename().string()));
#ifdef ZPT_SOFTKEYER
    keyer_ = file("zpt-softkeyer");
    fs::copy_file(ZPT_SOFTKEYER, keyer_);
#endif
}

ChildOptions ProgramFolder::trainerStart(const std::string& displayEnvironment) const
{
    return ChildOptions{checked({program()}),
                        {displayEnvironment, "QT_QPA_PLATFORM=xcb", "HOME=" + path(), "XDG_RUNTIME_DIR=" + path(),
                         "XDG_CONFIG_HOME=" + path(), "LSAN_OPTIONS=suppressions=" ZPT_E2E_FOLDER "/platform-leaks.supp"},
                        path(),
                        file("trainer-errors.txt")};
}

ChildOptions ProgramFolder::keyerStart() const
{
    return ChildOptions{checked({keyer_, "--pty", "--events", "--wav", file("keyer.wav")}), {}, path(),
                       file("keyer-errors.txt")};
}

bool ProgramFolder::exists(const std::string& name) const { return fs::exists(file(name)); }

} // namespace zpt::e2e
