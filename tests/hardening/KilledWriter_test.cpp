#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/TextFile.h"
#include "fakes/TempFolder.h"
#include "hardening/FaultTools.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// Two versions of a settings file big enough that a write takes a while.
SettingsPairs settingsVersion(char mark, int keys)
{
    SettingsPairs pairs;
    for (int i = 0; i < keys; ++i)
        pairs.emplace_back("KEY_" + std::to_string(i), std::string(40, mark));
    return pairs;
}

TEST(KilledWriter, aSettingsFileIsAlwaysWhollyOldOrWhollyNew)
{
    test::TempFolder folder;
    const std::string path = folder.file("UserRestart.rst");
    const SettingsPairs older = settingsVersion('o', 300);
    const SettingsPairs newer = settingsVersion('n', 500);
    writeSettingsFile(folder.file("older"), older);
    writeSettingsFile(folder.file("newer"), newer);
    const std::string olderBytes = folder.read("older");
    const std::string newerBytes = folder.read("newer");
    writeSettingsFile(path, older);

    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    int checks = 0;
    test::killWriterAtRandom(
        30, seed, [&](int i) { writeSettingsFile(path, i % 2 == 0 ? newer : older); },
        [&] {
            const std::string now = test::fileBytes(path);
            EXPECT_TRUE(now == olderBytes || now == newerBytes) << "a torn file of " << now.size() << " bytes";
            ++checks;
        });
    EXPECT_EQ(checks, 30);
}

} // namespace
} // namespace zpt
