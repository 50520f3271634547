#include "softkeyer/BandConditions.h"

#include <algorithm>
#include <cstdlib>

namespace zpt::softkeyer {
namespace {

constexpr std::array<std::string_view, 5> names{"Off", "Light", "Medium", "Heavy", "Custom"};

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return up(x) == up(y);
           });
}

} // namespace

BandConditions presetConditions(BandPreset preset)
{
    BandConditions c;
    c.preset = preset;
    switch (preset) {
    case BandPreset::Light:
        c = {preset, -50, 500, true, 50, 0, 2, 30};
        break;
    case BandPreset::Medium:
        c = {preset, -40, 500, true, 80, 10, 6, 60};
        break;
    case BandPreset::Heavy:
        c = {preset, -30, 500, true, 100, 25, 15, 120};
        break;
    case BandPreset::Custom:
        c.preset = BandPreset::Off;
        break;
    case BandPreset::Off:
        break;
    }
    return c;
}

std::string_view presetName(BandPreset preset) { return names[static_cast<std::size_t>(preset)]; }

std::optional<BandPreset> presetFromName(std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (sameIgnoringCase(names[i], name))
            return static_cast<BandPreset>(i);
    return std::nullopt;
}

BandConditions withinRanges(BandConditions c)
{
    c.noiseDb = std::clamp(c.noiseDb, BandConditions::quietestNoiseDb, BandConditions::loudestNoiseDb);
    c.bandwidthHz = *std::min_element(BandConditions::bandwidths.begin(), BandConditions::bandwidths.end(),
                                      [&c](int a, int b) { return std::abs(a - c.bandwidthHz) < std::abs(b - c.bandwidthHz); });
    c.fadingDepth = std::clamp(c.fadingDepth, 0, 100);
    c.flutterShare = std::clamp(c.flutterShare, 0, 100);
    c.staticPerMinute = std::clamp(c.staticPerMinute, 0, 30);
    c.interferencePerHour = std::clamp(c.interferencePerHour, 0, 600);
    return c;
}

} // namespace zpt::softkeyer
