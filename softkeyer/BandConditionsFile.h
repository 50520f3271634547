#pragma once

#include <string>
#include <vector>

#include "softkeyer/BandConditions.h"

namespace zpt::softkeyer {

// The software keyer's band conditions, kept beside the program in their own
// settings file. The hardware keyer plays a clean tone and never reads it.
inline constexpr const char* bandConditionsFileName = "BandConditions.rst";

// The stored conditions, and the lines whose values were not understood
// ("KEY=value", in file order); those settings keep their defaults.
struct BandConditionsReading {
    BandConditions conditions;
    std::vector<std::string> notUnderstood;
};

// A missing file, or one that cannot be read, is Off. Values are read with
// blanks around them and a plus sign allowed; values out of range are brought
// into range, unknown presets count as Custom.
BandConditionsReading readBandConditionsFile(const std::string& path);
BandConditions readBandConditions(const std::string& path);

// What to tell the user about a reading: empty when every value was understood.
std::string notUnderstoodNotice(const BandConditionsReading& reading);

// Replaces the file (CR LF lines, written beside it and renamed over it).
// Throws FileError when it cannot be written; the old file is then intact.
void writeBandConditions(const std::string& path, const BandConditions& conditions);

} // namespace zpt::softkeyer
