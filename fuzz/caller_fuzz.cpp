// Taking a caller command apart into the current caller, and composing the
// commands that carry outside text (pool fields, typed calls) to the keyer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeams.h"
#include "engine/OperatorProfile.h"
#include "core/Utility.h"
#include "keyer/KeyerCommand.h"

using namespace zpt;
using fuzz::require;

namespace {

// One frame: "<" first, ">" last, no other frame character inside a field.
void requireClosedFrame(const std::string& command)
{
    require(command.size() >= 3 && command.front() == '<' && command.back() == '>');
    require(command.find('<', 1) == std::string::npos);
    require(command.find('>') == command.size() - 1);
}

void requireCallerWidths(const OperatorProfile& profile)
{
    require(profile.callerCall.size() <= 12 && profile.callerName.size() <= 12);
    require(profile.callerNumber.size() <= 5 && profile.callerPitch.size() <= 5);
    require(profile.callerSpeed.size() <= 3 && profile.callerVolume.size() <= 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string call = input.ConsumeRandomLengthString(40);
    const std::string exchange1 = input.ConsumeRandomLengthString(40);
    const std::string exchange2 = input.ConsumeRandomLengthString(40);
    const std::string speed = input.ConsumeRandomLengthString(20);
    const std::string level = input.ConsumeRandomLengthString(20);
    const int pitch = input.ConsumeIntegralInRange<int>(-100000, 100000);
    const std::string command = input.ConsumeRemainingBytesAsString();

    // Any text taken apart as if it were a caller command.
    OperatorProfile profile;
    setCurrentCaller(profile, command);
    requireCallerWidths(profile);
    if (const auto parts = keyer::splitCommand(command))
        for (const auto& field : parts->fields)
            require(field.find(',') == std::string::npos);

    // A caller command made of outside text stays one frame and comes apart again.
    const std::string composed = keyer::callerCommand(call, exchange1, exchange2, pitch, speed, level);
    requireClosedFrame(composed);
    const auto parts = keyer::splitCommand(composed);
    require(parts && parts->letter == 'D' && parts->fields.size() == 6);
    setCurrentCaller(profile, composed);
    requireCallerWidths(profile);

    requireClosedFrame(keyer::workedCallCommand(command));
    requireClosedFrame(keyer::messageCommand(command, exchange2, speed, pitch));
    return 0;
}
