/*
 * Builds the import window's setup for the current contest and turns it into the note about the
 * shipped sample source. importSetupFor copies the contest from the main state and takes the
 * settings, pool, folder and power list paths from the path catalogue. sampleListNote then reads
 * that setup.
 */
#include "pool/ImportSetup.h"

#include "contest/ContestDefinition.h"
#include "core/PathCatalogue.h"

namespace zpt {

std::string sampleListNote(const ImportSetup& setup)
{
    const bool arrl = setup.contest == Contest::ArrlDxCw;
    return std::string("No list of your own yet? The program comes with ") +
           (arrl ? std::string("the sample call file ") + samplePartialCalls
                 : std::string("the sample member list ") + sampleMemberList) +
           " in " + setup.sourceFolder + " (where Browse opens).";
}

ImportSetup importSetupFor(const MainState& state, const PathCatalogue& paths)
{
    ImportSetup setup;
    setup.contest = state.contest;
    setup.contestName = state.contestName;
    setup.instructions = importInstruction(state.contest);
    // A contest defined by a file replaces the built-in instruction with its own. When that
    // instruction is empty, the generic text naming all three kinds of source is used instead.
    if (const auto* defined = contest::definedContest(state.contestName))
        setup.instructions = defined->instruction.empty()
                                 ? "Choose a call history file, a member list or a super check partial file."
                                 : defined->instruction;
    setup.settingsPath = paths[PathEntry::ImportMembersRestart];
    setup.poolPath = paths[PathEntry::CallersSourceData];
    setup.sourceFolder = paths.programFolder();
    setup.destinationFolder = paths.programFolder();
    setup.powerListPath = paths[PathEntry::ArrlDxPowers];
    // When the contest has changed, MemberImport::setup clears the source path it holds.
    setup.clearSource = state.contestChanged;
    return setup;
}

} // namespace zpt
