// The caller pool file and the draw of the callers to send: any bytes in
// CallersSourceData.txt, any number of callers asked for, any operator pitch.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeams.h"
#include "MemoryFile.h"
#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "engine/CallersToSend.h"
#include "core/TextFile.h"
#include "keyer/KeyerCommand.h"
#include "pool/PoolFile.h"

using namespace zpt;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFolder folder;
    static const PathCatalogue paths(folder.path());

    FuzzedDataProvider input(data, size);
    const int count = input.ConsumeIntegralInRange<int>(-5, 300);
    const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
    const std::string operatorPitch = input.ConsumeRandomLengthString(8);
    const std::string pool = input.ConsumeRemainingBytesAsString();
    replaceFile(paths[PathEntry::CallersSourceData], pool);

    for (const auto& line : pool::readPoolFile(paths[PathEntry::CallersSourceData]))
        if (const auto caller = pool::readPoolLine(line))
            require(pool::isCallerLine(line));

    MainState state;
    state.profile.operatorPitch = operatorPitch;
    fuzz::KeptPrompts prompts;
    fuzz::SeededRandom random(seed);
    require(drawCallers(state, paths, count, prompts, random));
    require(prompts.said.empty());

    require(state.callersToSend.size() <= static_cast<std::size_t>(count < 0 ? 0 : count));
    for (const auto& line : state.callersToSend)
        require(line.size() <= pool::lineReadLimit && pool::isCallerLine(line));
    // The next run plays the same callers.
    require(readLines(paths[PathEntry::CallersToSendRestart]) == state.callersToSend);

    // Whatever the pool held, each caller message is one closed keyer command.
    require(state.callerMessages.size() <= state.callersToSend.size());
    for (const auto& message : state.callerMessages) {
        const auto parts = keyer::splitCommand(message);
        require(parts && parts->letter == 'D' && parts->fields.size() == 6);
        require(message.find('<', 1) == std::string::npos && message.find('>') == message.size() - 1);
    }
    return 0;
}
