// The software keyer's command interpreter and its answers: any bytes the
// serial line may carry, chopped up any way, then sounded.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeams.h"
#include "softkeyer/CommandInterpreter.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/SoftKeyer.h"

using namespace zpt;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
    const std::size_t chunk = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    // However the line chops the bytes up, the same frames come out.
    softkeyer::CommandInterpreter whole;
    softkeyer::CommandInterpreter pieces;
    const auto expected = whole.feed(bytes);
    std::vector<softkeyer::KeyerFrame> got;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        auto frames = pieces.feed(std::string_view(bytes).substr(at, chunk));
        got.insert(got.end(), frames.begin(), frames.end());
    }
    require(got == expected);

    // Whatever the commands asked for, the sound stays within full scale.
    softkeyer::KeyerState state;
    fuzz::SeededRandom random(seed);
    softkeyer::SoftKeyer keyer(state, random);
    keyer.feed(bytes);
    std::vector<float> samples(2048);
    keyer.render(samples.data(), samples.size());
    for (float s : samples)
        require(std::isfinite(s) && std::fabs(s) <= 1.0f);
    return 0;
}
