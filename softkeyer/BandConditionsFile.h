#pragma once

#include <string>

#include "softkeyer/BandConditions.h"

namespace zpt::softkeyer {

// The software keyer's band conditions, kept beside the program in their own
// settings file. The hardware keyer plays a clean tone and never reads it.
inline constexpr const char* bandConditionsFileName = "BandConditions.rst";

// The stored conditions; a missing file, or one that cannot be read, is Off.
// Values out of range are brought into range, unknown presets count as Custom.
BandConditions readBandConditions(const std::string& path);

// Replaces the file (CR LF lines, written beside it and renamed over it).
// Throws FileError when it cannot be written; the old file is then intact.
void writeBandConditions(const std::string& path, const BandConditions& conditions);

} // namespace zpt::softkeyer
