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

bool ProgramFolder::exists(const std::string& name) const { return fs::exists(file(name)); }

} // namespace zpt::e2e
