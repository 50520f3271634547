// Entry classification and judging: whatever the user types, against whatever
// caller was sent, in both contests.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/MainState.h"
#include "engine/Finders.h"
#include "engine/Judge.h"
#include "core/Utility.h"

using namespace zpt;

namespace {

// Aborts without naming the line, unlike fuzz::require; the fuzzer still counts the abort as a
// crash and keeps the input.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    MainState state;
    // One byte picks the contest, and the contest name follows it so the state never mixes the
    // two.
    const bool arrl = input.ConsumeBool();
    state.contest = arrl ? Contest::ArrlDxCw : Contest::VexilZpt;
    state.contestName = arrl ? arrlContestName : vexilContestName;

    OperatorProfile& profile = state.profile;
    profile.operatorCall = input.ConsumeRandomLengthString(16);
    profile.operatorName = input.ConsumeRandomLengthString(16);
    profile.operatorNumber = input.ConsumeRandomLengthString(8);
    profile.operatorStateProvince = input.ConsumeRandomLengthString(4);
    profile.callerCall = input.ConsumeRandomLengthString(16);
    profile.callerName = input.ConsumeRandomLengthString(16);
    profile.callerNumber = input.ConsumeRandomLengthString(8);
    profile.callerPitch = input.ConsumeRandomLengthString(8);
    profile.callerSpeed = input.ConsumeRandomLengthString(6);
    profile.callerVolume = input.ConsumeRandomLengthString(6);
    profile.prefilledName = input.ConsumeRandomLengthString(16);
    // Widths run from 0, so each finder must also return nothing when the width is 0.
    const std::size_t width = input.ConsumeIntegralInRange<std::size_t>(0, 20);
    const double utc = input.ConsumeFloatingPointInRange<double>(0.0, 2958465.0);
    // The entry takes whatever bytes remain, so it comes last and may be empty.
    const std::string entry = input.ConsumeRemainingBytesAsString();

    require(callFinder(entry, width).size() <= width);
    require(nameFinder(entry, width).size() <= width);
    require(numberFinder(entry, width).size() <= width);
    require(reportFinder(entry, width).size() <= width);
    // Classification is checked for both contests whatever the state's contest, and each result
    // must fall between 0 and 7.
    const auto club = static_cast<int>(classifyEntry(entry, Contest::VexilZpt));
    const auto dx = static_cast<int>(classifyEntry(entry, Contest::ArrlDxCw));
    require(club >= 0 && club <= 7 && dx >= 0 && dx <= 7);

    // A caller counts as sent only when its call is not empty.
    const bool callerSent = !profile.callerCall.empty();
    const auto judged = judgeQso(entry, state, profile, utc);
    require(judged.has_value() == callerSent);
    if (judged) {
        // A judged QSO adds exactly one log line, its review line, marks the log unsaved and
        // clears the prefilled name.
        require(state.sessionLog.size() == 1 && state.sessionLog.front() == judged->reviewLine);
        require(state.unsavedQsos);
        require(judged->points >= 0 && judged->points <= 3);
        require(profile.prefilledName.empty());
    } else {
        // Without a judgement the session log stays empty.
        require(state.sessionLog.empty());
    }
    return 0;
}
