#include "softkeyer/BandConditionsFile.h"

#include <charconv>
#include <cstdio>

#include "core/TextFile.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt::softkeyer {
namespace {

// The number in a value as a user may write it by hand: blanks around it and
// a plus sign are fine; anything else leaves the setting as it was.
template <typename Number>
bool readNumber(const std::string& value, Number& into)
{
    std::string text = trimmedText(value);
    if (!text.empty() && text[0] == '+') {
        text.erase(0, 1);
        if (!text.empty() && text[0] == '-')
            return false;
    }
    if (text.empty())
        return false;
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    into = number;
    return true;
}

bool readYesNo(const std::string& value, bool& into)
{
    const std::string text = trimmedText(value);
    if (settingsYes(text)) {
        into = true;
        return true;
    }
    if (text.size() == 2 && (text[0] == 'N' || text[0] == 'n') && (text[1] == 'O' || text[1] == 'o')) {
        into = false;
        return true;
    }
    return false;
}

std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
        s.pop_back();
    return s;
}

} // namespace

BandConditionsReading readBandConditionsFile(const std::string& path)
{
    BandConditionsReading r;
    BandConditions& c = r.conditions;
    auto understood = [&r](const char* key, const std::string& value, bool ok) {
        if (!ok)
            r.notUnderstood.push_back(std::string(key) + "=" + value);
    };
    auto number = [&understood](const char* key, auto& into) {
        return SettingsKey{key, [&understood, key, &into](const std::string& v) { understood(key, v, readNumber(v, into)); }};
    };
    try {
        readSettingsFile(path, {
            {"PRESET", [&c](const std::string& v) { c.preset = presetFromName(trimmedText(v)).value_or(BandPreset::Custom); }},
            number("NOISE_DB", c.noiseDb),
            number("BANDWIDTH_HZ", c.bandwidthHz),
            {"FADING", [&c, &understood](const std::string& v) { understood("FADING", v, readYesNo(v, c.fading)); }},
            number("FADING_DEPTH", c.fadingDepth),
            number("DOPPLER_SPREAD_HZ", c.dopplerSpreadHz),
            number("FLUTTER_SHARE", c.flutterShare),
            number("STATIC_PER_MINUTE", c.staticPerMinute),
            number("INTERFERENCE_PER_HOUR", c.interferencePerHour),
            {"QSK", [&c, &understood](const std::string& v) { understood("QSK", v, readYesNo(v, c.qsk)); }},
            {"SOUND_DEVICE", [&c](const std::string& v) { c.soundDevice = trimmedText(v); }},
        });
    } catch (const FileError&) {
        // The keyer must sound in any case; without its file it plays clean.
        return {};
    }
    c = withinRanges(c);
    return r;
}

BandConditions readBandConditions(const std::string& path) { return readBandConditionsFile(path).conditions; }

std::string notUnderstoodNotice(const BandConditionsReading& reading)
{
    if (reading.notUnderstood.empty())
        return {};
    std::string lines;
    for (const std::string& line : reading.notUnderstood)
        lines += (lines.empty() ? "" : ", ") + line;
    return "ERROR: " + std::string(bandConditionsFileName) + " holds values the software keyer does not understand: " +
           lines + ". Those settings keep their defaults; set them again in Setup > Band Conditions.";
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
                                {"DOPPLER_SPREAD_HZ", decimal(c.dopplerSpreadHz)},
                                {"FLUTTER_SHARE", std::to_string(c.flutterShare)},
                                {"STATIC_PER_MINUTE", std::to_string(c.staticPerMinute)},
                                {"INTERFERENCE_PER_HOUR", std::to_string(c.interferencePerHour)},
                                {"QSK", yesNo(c.qsk)},
                                {"SOUND_DEVICE", c.soundDevice},
                            });
}

} // namespace zpt::softkeyer
