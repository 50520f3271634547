/*
 * Turns the band-condition presets into settings, maps preset names both ways, derives how loud
 * static crashes are and brings hand-set conditions into their ranges. Names and presets share one
 * table indexed by the enum's value.
 */
#include "softkeyer/BandConditions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zpt::softkeyer {
namespace {

// The order matches BandPreset, as presetName and presetFromName index by the enum value.
constexpr std::array<std::string_view, 5> names{"Off", "Light", "Medium", "Heavy", "Custom"};

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only ASCII letters are folded; any other byte must match exactly.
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
    // The fading after the three classes of mid-latitude paths: quiet,
    // moderate and disturbed, by their Doppler spread.
    case BandPreset::Light:
        // Every field is given, so nothing of the default-made c survives; break-in and the sound
        // device stay as in Off.
        c = {.preset = preset, .noiseDb = -50, .bandwidthHz = 500, .fading = true, .fadingDepth = 50,
             .dopplerSpreadHz = 0.1, .flutterShare = 0, .staticPerMinute = 2, .interferencePerHour = 30, .qsk = false, .soundDevice = {}};
        break;
    case BandPreset::Medium:
        c = {.preset = preset, .noiseDb = -40, .bandwidthHz = 500, .fading = true, .fadingDepth = 80,
             .dopplerSpreadHz = 0.5, .flutterShare = 10, .staticPerMinute = 6, .interferencePerHour = 60, .qsk = false, .soundDevice = {}};
        break;
    case BandPreset::Heavy:
        c = {.preset = preset, .noiseDb = -30, .bandwidthHz = 500, .fading = true, .fadingDepth = 100,
             .dopplerSpreadHz = 1.0, .flutterShare = 25, .staticPerMinute = 15, .interferencePerHour = 120, .qsk = false, .soundDevice = {}};
        break;
    case BandPreset::Custom:
        // Custom gives Off's settings and reports itself as Off.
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

double staticOverNoiseDb(int staticPerMinute)
{
    // 2 a minute gives 10 dB; 6 gives 10+20·log10(3), about 19.5 dB; 30 gives about 33.5 dB; 0
    // counts as 1, giving about 4 dB, raised to 10. The 35 dB cap is reached from about 36 a
    // minute.
    return std::clamp(10.0 + 20.0 * std::log10(std::max(staticPerMinute, 1) / 2.0), 10.0, 35.0);
}

BandConditions withinRanges(BandConditions c)
{
    c.noiseDb = std::clamp(c.noiseDb, BandConditions::quietestNoiseDb, BandConditions::loudestNoiseDb);
    // Brought near the offered ones first, so no distance can overflow.
    const int bandwidth = std::clamp(c.bandwidthHz, 0, 10000);
    // The nearest offered width; a tie keeps the smaller, as the comparison is strict: 700 gives
    // 500, 375 gives 250, -5 gives 250.
    c.bandwidthHz = *std::min_element(BandConditions::bandwidths.begin(), BandConditions::bandwidths.end(),
                                      [bandwidth](int a, int b) { return std::abs(a - bandwidth) < std::abs(b - bandwidth); });
    if (!(c.dopplerSpreadHz >= BandConditions::slowestSpreadHz))   // also NaN
        c.dopplerSpreadHz = BandConditions::slowestSpreadHz;
    // With NaN and low values already replaced, only the upper bound is left to apply.
    c.dopplerSpreadHz = std::min(c.dopplerSpreadHz, BandConditions::fastestSpreadHz);
    c.fadingDepth = std::clamp(c.fadingDepth, 0, 100);
    c.flutterShare = std::clamp(c.flutterShare, 0, 100);
    // The 0..30 range keeps staticOverNoiseDb below its 35 dB cap.
    c.staticPerMinute = std::clamp(c.staticPerMinute, 0, 30);
    c.interferencePerHour = std::clamp(c.interferencePerHour, 0, 600);
    return c;
}

} // namespace zpt::softkeyer
