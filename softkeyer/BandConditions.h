#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zpt::softkeyer {

// The named sets of band conditions; Custom is any other mix of the settings.
enum class BandPreset { Off, Light, Medium, Heavy, Custom };

// What the software keyer's receiver hears besides the callers. Off is the
// clean keyer: every caller a pure tone on silence.
struct BandConditions {
    static constexpr std::array<int, 4> bandwidths{250, 500, 1000, 2400};
    static constexpr int quietestNoiseDb = -90;   // no noise at all
    static constexpr int loudestNoiseDb = -10;

    BandPreset preset = BandPreset::Off;
    // The noise in a 500 Hz band, in dB below the loudest caller's tone (the
    // top level): the louder a caller, the better it stands above the noise.
    int noiseDb = quietestNoiseDb;
    int bandwidthHz = 500;        // the receiver filter, centred on the side tone
    bool fading = false;          // slow Rayleigh fading, each station its own
    int fadingDepth = 0;          // 0..100 %: 100 is full Rayleigh fading
    int flutterShare = 0;         // 0..100 % of the stations with fast flutter
    int staticPerMinute = 0;      // static crash bursts, 0..30 a minute
    int interferencePerHour = 0;  // stations calling CQ or QRL? nearby, 0..600 an hour

    bool operator==(const BandConditions&) const = default;
    bool on() const { return preset != BandPreset::Off; }
};

// The settings behind a named preset (Custom gives Off's).
BandConditions presetConditions(BandPreset preset);

// "Off", "Light", "Medium", "Heavy", "Custom", and back, ignoring letter case.
std::string_view presetName(BandPreset preset);
std::optional<BandPreset> presetFromName(std::string_view name);

// Each setting brought into its range; the bandwidth becomes the nearest offered.
BandConditions withinRanges(BandConditions conditions);

} // namespace zpt::softkeyer
