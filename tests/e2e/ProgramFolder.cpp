#include "ProgramFolder.h"

#include <filesystem>

namespace zpt::e2e {
namespace fs = std::filesystem;

ProgramFolder::ProgramFolder()
{
    fs::copy_file(ZPT_PROGRAM, program());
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
    return ChildOptions{{program()},
                        {displayEnvironment, "QT_QPA_PLATFORM=xcb", "HOME=" + path(), "XDG_RUNTIME_DIR=" + path(),
                         "XDG_CONFIG_HOME=" + path(), "LSAN_OPTIONS=suppressions=" ZPT_E2E_FOLDER "/platform-leaks.supp"},
                        path(),
                        file("trainer-errors.txt")};
}

ChildOptions ProgramFolder::keyerStart() const
{
    return ChildOptions{{keyer_, "--pty", "--events", "--wav", file("keyer.wav")}, {}, path(), file("keyer-errors.txt")};
}

bool ProgramFolder::exists(const std::string& name) const { return fs::exists(file(name)); }

} // namespace zpt::e2e
