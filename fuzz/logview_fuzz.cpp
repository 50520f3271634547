// The log viewer: any text file chosen under Scores > View a Previous Log,
// shown whole or filtered to its errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeams.h"
#include "MemoryFile.h"
#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "fakes/FakeSeams.h"
#include "session/LogViewer.h"

using namespace zpt;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Kept static, so the in-memory file and folder are made once and reused by every input.
    static fuzz::MemoryFile file;
    static fuzz::MemoryFolder folder;
    static const PathCatalogue paths(folder.path());

    test::FakeDialogs dialogs;
    // The path that fill returns for this input's bytes is what the fake open dialog hands back to
    // the viewer.
    dialogs.openResult = file.fill(data, size);
    MainState state;
    viewPreviousLog(state, paths, dialogs);
    require(dialogs.opened.size() == 2);
    // These are the lines the viewer showed, as the fake dialogs recorded them, and both filters
    // are checked against them.
    const auto& lines = dialogs.viewedLines;

    // Complete must return the lines unchanged. ErrorsOnly may only drop lines, and each line it
    // keeps must contain errorMarker.
    const auto whole = filterLog(lines, LogFilter::Complete);
    require(whole == lines);
    const auto errors = filterLog(lines, LogFilter::ErrorsOnly);
    require(errors.size() <= lines.size());
    for (const auto& line : errors)
        require(line.find(errorMarker) != std::string::npos);
    return 0;
}
