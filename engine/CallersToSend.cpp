/*
 * Draws the session's simulated callers from the caller pool file and turns them into keyer caller
 * commands. buildCallersToSend opens the import window and passes its result to
 * takeCallerPoolIntoUse, which points the catalogue at the new pool, records its size and calls
 * drawCallers with the count read back from the import restart file. drawCallers writes the drawn
 * lines to the restart file before storing them in MainState, then rebuilds callerMessages from
 * them, so the messages follow callersToSend. loadOperatorAndCallers rebuilds the messages after
 * the operator profile is reloaded, because each caller's pitch depends on the operator's.
 */
#include "engine/CallersToSend.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/Dialogs.h"
#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "engine/ContestJudge.h"
#include "core/Prompts.h"
#include "core/Random.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "engine/OperatorProfile.h"
#include "keyer/KeyerCommand.h"
#include "pool/ImportSetup.h"
#include "pool/PoolFile.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// Each caller's pitch is the operator pitch plus its offset, held within these bounds: an operator
// pitch of 900 with an offset of +200 gives 1000, not 1100.
constexpr int lowestCallerPitch = 200;
constexpr int highestCallerPitch = 1000;

// The number of callers the user chose in the import window; the window stores it
// as it closes with its result taken into use.
int chosenCallerCount(const PathCatalogue& paths)
{
    // Stays 0 unless the NUM_CALLERS callback runs, and drawCallers then draws no callers.
    int count = 0;
    readSettingsFile(paths[PathEntry::ImportMembersRestart],
                     {{"NUM_CALLERS", [&count](const std::string& value) { count = decimalToInt(value); }}});
    return count;
}

} // namespace

bool buildCallersToSend(MainState& state, PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                        Random& random)
{
    const auto poolPath = dialogs.showImportMembers(importSetupFor(state, paths));
    // An empty result means the window closed without its result being taken into use; nothing in
    // state changes then.
    if (!poolPath)
        return false;
    takeCallerPoolIntoUse(state, paths, *poolPath, prompts, random);
    return true;
}

void takeCallerPoolIntoUse(MainState& state, PathCatalogue& paths, const std::string& poolPath, Prompts& prompts,
                           Random& random)
{
    paths.setCallerPool(poolPath);
    const std::string& pool = paths[PathEntry::CallersSourceData];
    // A missing pool gives a size of 0 here rather than an error; drawCallers reports the missing
    // file itself.
    state.poolSize = fileExists(pool) ? static_cast<std::int32_t>(pool::readPoolFile(pool).size()) : 0;
    drawCallers(state, paths, chosenCallerCount(paths), prompts, random);
    // Cleared only after the draw, whether or not the draw succeeded.
    state.contestChanged = false;
}

bool drawCallers(MainState& state, const PathCatalogue& paths, int count, Prompts& prompts, Random& random)
{
    const std::string& poolPath = paths[PathEntry::CallersSourceData];
    if (!fileExists(poolPath)) {
        prompts.message("ERROR:File of callers has not been built - do an import");
        return false;
    }
    const std::vector<std::string> lines = pool::readPoolFile(poolPath);
    // Clamped to 0..pool lines: a negative count draws nothing, and 50 from a 30-line pool aims
    // for 30. Lines that are not caller lines are skipped, so fewer may be drawn.
    const std::size_t target = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(lines.size())));

    // A shuffle that stops as soon as enough callers are found: every line of the
    // pool can come up, none twice, and a large pool costs no more than it must.
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<std::string> drawn;
    drawn.reserve(target);
    for (std::size_t i = 0; i < order.size() && drawn.size() < target; ++i) {
        // j runs from i to the last index, so a line already moved into slots 0..i-1 cannot come
        // up again. With 5 lines, step 0 picks among 0..4 and step 1 among 1..4. A rejected line
        // uses up a step, so the loop may walk the whole pool.
        const auto j = static_cast<std::size_t>(random.uniform(static_cast<int>(i), static_cast<int>(order.size() - 1)));
        std::swap(order[i], order[j]);
        const std::string_view line = pool::readablePart(lines[order[i]]);
        if (pool::isCallerLine(line))
            drawn.emplace_back(line);
    }

    // The file first: if it cannot be written, the callers in hand stay as they were.
    writeLines(paths[PathEntry::CallersToSendRestart], drawn);
    // Moved only after writeLines returns; if it throws, callersToSend and the messages are left
    // as they were.
    state.callersToSend = std::move(drawn);
    prepareCallerMessages(state, state.profile.operatorPitch);
    return true;
}

void prepareCallerMessages(MainState& state, const std::string& operatorPitch)
{
    const std::int64_t basePitch = decimalToInt(operatorPitch);
    // Cleared so messages never pile up; lines readPoolLine rejects are skipped, so callerMessages
    // can be shorter than callersToSend and indices need not line up.
    state.callerMessages.clear();
    for (const auto& line : state.callersToSend) {
        const auto caller = pool::readPoolLine(line);
        if (!caller)
            continue;
        // Clamped in 64 bits before narrowing: a base of 300 with an offset of -250 gives 50,
        // raised to 200.
        const auto pitch = static_cast<int>(
            std::clamp<std::int64_t>(basePitch + caller->pitchOffset, lowestCallerPitch, highestCallerPitch));
        state.callerMessages.push_back(
            keyer::callerCommand(caller->call, caller->exchange1, caller->exchange2, pitch, caller->speed, caller->level));
    }
}

void reverseCallerMessages(MainState& state)
{
    // Only the messages are reversed; callersToSend keeps file order, so the next
    // prepareCallerMessages brings back the original order.
    std::reverse(state.callerMessages.begin(), state.callerMessages.end());
}

void loadOperatorAndCallers(MainState& state, const PathCatalogue& paths)
{
    loadOperatorProfile(state.profile, paths[PathEntry::UserRestart]);
    // Rebuilds the contest exchange from the freshly loaded profile before the caller messages
    // pick up its pitch.
    applyContestExchange(state);
    prepareCallerMessages(state, state.profile.operatorPitch);
}

} // namespace zpt
