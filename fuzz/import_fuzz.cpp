// The member-list and super check partial import, for both contests: any bytes
// as the source file and as the power list, any choice in the window's lists.
// Each input is one byte for the contest, one per list choice, a length-prefixed
// power list, then the source file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSeams.h"
#include "core/MainState.h"
#include "core/TextFile.h"
#include "keyer/KeyerCommand.h"
#include "pool/MemberImport.h"
#include "pool/PoolFile.h"

using namespace zpt;
using fuzz::require;

namespace {

// A list's item, or no selection at all.
std::string pick(FuzzedDataProvider& input, const std::vector<std::string>& items)
{
    const auto index = input.ConsumeIntegralInRange<std::size_t>(0, items.size());
    return index < items.size() ? items[index] : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFolder folder;
    static const std::string source = folder.file("members.csv");
    static const std::string powers = folder.file("ARRL-DX-Powers.txt");
    static const std::string destination = folder.file("CallersSourceData.txt");
    static const std::string restart = folder.file("ImportMembersRestart.rst");

    FuzzedDataProvider input(data, size);
    ImportSetup setup;
    setup.contest = input.ConsumeBool() ? Contest::ArrlDxCw : Contest::VexilZpt;
    setup.settingsPath = restart;
    setup.powerListPath = powers;
    ImportChoices choices;
    choices.source = source;
    choices.destination = destination;
    choices.numCallers = pick(input, poolSizeItems());
    choices.pitchLimit = pick(input, pitchLimitItems());
    choices.minSpeed = pick(input, minSpeedItems());
    choices.maxSpeed = pick(input, maxSpeedItems());
    choices.minVolume = pick(input, minVolumeItems());
    choices.maxVolume = pick(input, maxVolumeItems());
    const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
    const auto powerSize = input.ConsumeIntegralInRange<std::size_t>(0, 64);
    replaceFile(powers, input.ConsumeBytesAsString(powerSize));
    replaceFile(source, input.ConsumeRemainingBytesAsString());
    replaceFile(destination, "old pool");

    fuzz::KeptPrompts prompts;
    fuzz::SeededRandom random(seed);
    MemberImport import(prompts, random);
    import.setup(setup);
    import.choices() = choices;
    bool thrown = false;
    try {
        import.process();
    } catch (const FileError&) {
        thrown = true; // no power for an ARRL DX CW caller
    } catch (const std::invalid_argument&) {
        thrown = true; // a list without a selection
    }

    // A refused import leaves the pool on disk alone; a finished one wrote
    // exactly what it shows.
    if (thrown || !prompts.said.empty()) {
        require(readLines(destination) == std::vector<std::string>{"old pool"});
        require(!import.applyEnabled());
    } else {
        require(readLines(destination) == import.results());
        require(import.applyEnabled() == !import.results().empty());
    }
    // Every imported line is a whole caller the pool reader takes (the draw
    // frames it afresh for the keyer, so a stray "<" or ">" in a call cannot
    // break the keyer's command).
    for (const auto& line : import.results()) {
        require(line.size() <= pool::lineReadLimit && pool::isCallerLine(line));
        const auto caller = pool::readPoolLine(line);
        require(caller && !caller->call.empty() && !caller->exchange1.empty() && !caller->exchange2.empty());
        const auto parts = keyer::splitCommand(line);
        require(parts && parts->letter == 'D' && parts->fields.size() == 6);
    }

    // Taking the result stores the choices, and the next showing reads them back.
    if (!thrown && import.applyEnabled()) {
        try {
            if (import.useAsCallers()) {
                const auto outcome = import.outcome();
                require(outcome && outcome->poolSize == static_cast<int>(import.results().size()));
                ImportChoices back;
                require(readImportChoices(restart, back));
                require(back.source == choices.source && back.numCallers == choices.numCallers &&
                        back.minSpeed == choices.minSpeed && back.maxVolume == choices.maxVolume);
            }
        } catch (const std::invalid_argument&) {
            require(choices.numCallers.empty());
        }
    }
    return 0;
}
