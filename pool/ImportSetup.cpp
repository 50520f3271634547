#include "pool/ImportSetup.h"

#include "core/PathCatalogue.h"

namespace zpt {

ImportSetup importSetupFor(const MainState& state, const PathCatalogue& paths)
{
    ImportSetup setup;
    setup.contest = state.contest;
    setup.instructions = importInstruction(state.contest);
    setup.settingsPath = paths[PathEntry::ImportMembersRestart];
    setup.poolPath = paths[PathEntry::CallersSourceData];
    setup.sourceFolder = paths.programFolder();
    setup.destinationFolder = paths.programFolder();
    setup.powerListPath = paths[PathEntry::ArrlDxPowers];
    setup.clearSource = state.contestChanged;
    return setup;
}

} // namespace zpt
