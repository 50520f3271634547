// The band conditions file: any bytes a hand-edited "BandConditions.rst" may
// hold. Whatever it says, the conditions read are within their ranges, a
// round trip keeps them, and the band renders them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <unistd.h>

#include "FuzzSeams.h"
#include "MemoryFile.h"
#include "softkeyer/BandConditionsFile.h"
#include "softkeyer/BandStage.h"

using namespace zpt;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    const auto reading = softkeyer::readBandConditionsFile(file.fill(data, size));
    const softkeyer::BandConditions& c = reading.conditions;
    require(c == softkeyer::withinRanges(c));
    require(c.noiseDb >= softkeyer::BandConditions::quietestNoiseDb && c.noiseDb <= softkeyer::BandConditions::loudestNoiseDb);
    require(std::isfinite(c.dopplerSpreadHz));
    require(reading.notUnderstood.empty() == softkeyer::notUnderstoodNotice(reading).empty());

    static const std::string path = "/dev/shm/zpt-fuzz-band-" + std::to_string(::getpid()) + ".rst";
    softkeyer::writeBandConditions(path, c);
    const auto back = softkeyer::readBandConditions(path);
    require(back.preset == c.preset && back.noiseDb == c.noiseDb && back.bandwidthHz == c.bandwidthHz &&
            back.qsk == c.qsk && std::abs(back.dopplerSpreadHz - c.dopplerSpreadHz) < 0.01);

    // A short render: the filter designed for whatever was read stays finite.
    softkeyer::BandStage stage(size);
    stage.setConditions(c);
    stage.setSessionRunning(true);
    float out[64] = {};
    stage.render(0, {}, {}, out, 64);
    for (float v : out)
        require(std::isfinite(v) && std::abs(v) <= 1.0f);
    return 0;
}
