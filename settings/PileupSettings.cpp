/*
 * Stores how many callers answer each CQ in a one-key settings file, with both reading and writing
 * clamped to 1..8.
 */
#include "settings/PileupSettings.h"

#include <algorithm>
#include <cstdint>

#include "core/TextFile.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt {

int readCallersAtOnce(const std::string& path)
{
    int callers = 1;
    readSettingsFile(path, {{callersAtOnceKey, [&callers](const std::string& value) {
                                 const std::int32_t n = decimalToInt(value);
                                 // A parsed 0 gives 1, and any other number is clamped: "12" gives
                                 // 8 and "-3" gives 1.
                                 callers = n == 0 ? 1 : static_cast<int>(std::clamp<std::int32_t>(n, 1, 8));
                             }}});
    return std::clamp(callers, 1, 8);
}

void writeCallersAtOnce(const std::string& path, int callersAtOnce)
{
    const int callers = std::clamp(callersAtOnce, 1, 8);
    // Skipping the write keeps the default of 1 from creating a file.
    if (callers == 1 && !fileExists(path))
        return;
    writeSettingsFile(path, {{callersAtOnceKey, std::to_string(callers)}});
}

} // namespace zpt
