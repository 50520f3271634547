#pragma once

#include <string>

namespace zpt {

// How many callers answer each CQ, kept in its own small file beside the
// program so the session configuration file stays as it always was.
inline constexpr const char* pileupFileName = "PileupRestart.rst";
inline constexpr const char* callersAtOnceKey = "CALLERS_AT_ONCE";

// 1..8: a missing file, a missing key or a value that is not a number gives 1;
// a number out of range is brought into it.
int readCallersAtOnce(const std::string& path);
// Writes the file, except that 1 with no file there leaves it missing (which
// reads as 1 all the same).
void writeCallersAtOnce(const std::string& path, int callersAtOnce);

} // namespace zpt
