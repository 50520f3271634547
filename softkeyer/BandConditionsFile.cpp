#include "softkeyer/BandConditionsFile.h"

#include <charconv>

#include "core/TextFile.h"
#include "settings/SettingsFile.h"

namespace zpt::softkeyer {
namespace {

void readNumber(const std::string& value, int& into)
{
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size())
        into = number;
}

} // namespace

BandConditions readBandConditions(const std::string& path)
{
    BandConditions c;
    try {
        readSettingsFile(path, {
            {"PRESET", [&c](const std::string& v) { c.preset = presetFromName(v).value_or(BandPreset::Custom); }},
            {"NOISE_DB", [&c](const std::string& v) { readNumber(v, c.noiseDb); }},
            {"BANDWIDTH_HZ", [&c](const std::string& v) { readNumber(v, c.bandwidthHz); }},
            {"FADING", [&c](const std::string& v) { c.fading = settingsYes(v); }},
            {"FADING_DEPTH", [&c](const std::string& v) { readNumber(v, c.fadingDepth); }},
            {"FLUTTER_SHARE", [&c](const std::string& v) { readNumber(v, c.flutterShare); }},
            {"STATIC_PER_MINUTE", [&c](const std::string& v) { readNumber(v, c.staticPerMinute); }},
            {"INTERFERENCE_PER_HOUR", [&c](const std::string& v) { readNumber(v, c.interferencePerHour); }},
        });
    } catch (const FileError&) {
        // The keyer must sound in any case; without its file it plays clean.
        return {};
    }
    return withinRanges(c);
}

void writeBandConditions(const std::string& path, const BandConditions& conditions)
{
    const BandConditions c = withinRanges(conditions);
    writeSettingsFile(path, {
                                {"PRESET", std::string(presetName(c.preset))},
                                {"NOISE_DB", std::to_string(c.noiseDb)},
                                {"BANDWIDTH_HZ", std::to_string(c.bandwidthHz)},
                                {"FADING", yesNo(c.fading)},
                                {"FADING_DEPTH", std::to_string(c.fadingDepth)},
                                {"FLUTTER_SHARE", std::to_string(c.flutterShare)},
                                {"STATIC_PER_MINUTE", std::to_string(c.staticPerMinute)},
                                {"INTERFERENCE_PER_HOUR", std::to_string(c.interferencePerHour)},
                            });
}

} // namespace zpt::softkeyer
