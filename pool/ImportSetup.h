#pragma once

#include <string>

#include "core/DialogData.h"
#include "core/MainState.h"

namespace zpt {

class PathCatalogue;

// What the import window gives back when its result was taken into use.
struct ImportOutcome {
    std::string poolPath;  // the pool file written by the import
    int poolSize = 0;      // lines in it
    int drawCount = 0;     // the chosen pool size: how many callers to send to draw
};

// The sample sources shipped beside the program: a member list for the club
// test and a super check partial file for ARRL DX CW.
inline constexpr const char* sampleMemberList = "Sample-Vexil-Members.csv";
inline constexpr const char* samplePartialCalls = "Sample-SuperCheckPartial.scp";

// The note in the import window that points to the contest's sample source.
std::string sampleListNote(const ImportSetup& setup);

// The import window's setup for the current contest and caller pool.
ImportSetup importSetupFor(const MainState& state, const PathCatalogue& paths);

} // namespace zpt
