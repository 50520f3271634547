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
    static constexpr double slowestSpreadHz = 0.05;
    static constexpr double fastestSpreadHz = 2.0;

    BandPreset preset = BandPreset::Off;
    // The noise in a 500 Hz band, in dB below the loudest caller's tone (the
    // top level): the louder a caller, the better it stands above the noise.
    int noiseDb = quietestNoiseDb;
    int bandwidthHz = 500;        // the receiver filter, centred on the side tone
    bool fading = false;          // each station its own fading path
    int fadingDepth = 0;          // 0..100 %: the scattered share of the power; 100 is Rayleigh
    double dopplerSpreadHz = 0.5; // how fast the paths fade: the spread of the tone, 0.05..2 Hz
    int flutterShare = 0;         // 0..100 % of the stations with fast flutter
    int staticPerMinute = 0;      // static crash bursts, 0..30 a minute
    int interferencePerHour = 0;  // stations calling or working others nearby, 0..600 an hour
    // Full break-in: the band is heard between the elements of the user's own
    // message; without it only after the message (semi break-in).
    bool qsk = false;
    // The sound device the keyer plays on, as the system names it; empty is
    // the system's default. The keyer's, like break-in, not the band's.
    std::string soundDevice;

    bool operator==(const BandConditions&) const = default;
    bool on() const { return preset != BandPreset::Off; }
};

// The settings behind a named preset (Custom gives Off's); break-in is the
// operator's choice, not the band's, and stays Off's (semi break-in); so
// does the sound device.
BandConditions presetConditions(BandPreset preset);

// How far the loudest static crash rises over the band noise, in dB: the
// more crashes a minute, the stormier the band and the louder they are.
double staticOverNoiseDb(int staticPerMinute);

// "Off", "Light", "Medium", "Heavy", "Custom", and back, ignoring letter case.
std::string_view presetName(BandPreset preset);
std::optional<BandPreset> presetFromName(std::string_view name);

// Each setting brought into its range; the bandwidth becomes the nearest offered.
BandConditions withinRanges(BandConditions conditions);

} // namespace zpt::softkeyer
