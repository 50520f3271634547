/*
 * Handles the session configuration: the offered lengths, loading stored values into the window's
 * controls, writing and reading the five keys, validation, handing the settings to MainState, and
 * a short summary. Two readers differ. loadConfigControls overlays the file on the current
 * controls and keeps only offered lengths. readSessionConfig starts from a default SessionConfig
 * and keeps the raw duration cut to three characters; takeOverSessionConfig and
 * summariseSessionConfig rely on it.
 */
#include "settings/SessionConfig.h"

#include "core/TextFile.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt {

const std::vector<std::string>& sessionLengths()
{
    static const std::vector<std::string> lengths{"1", "5", "10", "15", "20", "30", "45", "60"};
    return lengths;
}

SessionConfigControls loadConfigControls(const std::string& path, Contest contest, SessionConfigControls current)
{
    SessionConfigControls c = current;
    readSettingsFile(path, {
        {"SESSION_DURATION",
         [&c](const std::string& v) {
             // A stored length that is not offered, such as "25", empties the duration, so no item
             // is selected.
             const auto item = selectListItem(sessionLengths(), v);
             c.config.duration = item ? sessionLengths()[*item] : std::string();
         }},
        {"OPEN_ENDED", [&c](const std::string& v) { c.config.openEnded = settingsYes(v); }},
        {"RANDOM_CALLERS", [&c](const std::string& v) { c.config.randomCallers = settingsYes(v); }},
        {"RUBBER_CLOCK", [&c](const std::string& v) { c.config.rubberClock = settingsYes(v); }},
        {"PREFILL_BONUS",
         [&c, contest](const std::string& v) {
             // The enabled flag is only set in this callback. A file without a PREFILL_BONUS line
             // therefore leaves prefillBonusEnabled, and the ticked state, as passed in.
             c.config.prefillBonus = settingsYes(v);
             // The pre-filled name bonus belongs to the club test: ARRL DX CW has no names.
             c.prefillBonusEnabled = contest != Contest::ArrlDxCw;
             if (!c.prefillBonusEnabled)
                 c.config.prefillBonus = false;
         }},
    });
    return c;
}

void writeSessionConfig(const std::string& path, const SessionConfig& config)
{
    writeSettingsFile(path, {
                                {"SESSION_DURATION", config.duration},
                                {"OPEN_ENDED", yesNo(config.openEnded)},
                                {"RANDOM_CALLERS", yesNo(config.randomCallers)},
                                {"PREFILL_BONUS", yesNo(config.prefillBonus)},
                                {"RUBBER_CLOCK", yesNo(config.rubberClock)},
                            });
}

std::optional<SessionConfig> readSessionConfig(const std::string& path)
{
    SessionConfig c;
    // Keys missing from the file keep SessionConfig's own defaults.
    const bool found = readSettingsFile(path, {
        {"SESSION_DURATION", [&c](const std::string& v) { c.duration = boundedCopy(v, 3); }},
        {"OPEN_ENDED", [&c](const std::string& v) { c.openEnded = settingsYes(v); }},
        {"RANDOM_CALLERS", [&c](const std::string& v) { c.randomCallers = settingsYes(v); }},
        {"PREFILL_BONUS", [&c](const std::string& v) { c.prefillBonus = settingsYes(v); }},
        {"RUBBER_CLOCK", [&c](const std::string& v) { c.rubberClock = settingsYes(v); }},
    });
    if (!found)
        return std::nullopt;
    return c;
}

std::optional<std::string> sessionConfigError(const SessionConfig& config)
{
    // An open-ended session needs no duration. A timed one with an empty duration is refused.
    if (!config.openEnded && config.duration.empty())
        return std::string("ERROR: Choose a Session Duration, or tick Open-ended for a session without a time limit.");
    return std::nullopt;
}

std::string takeOverSessionConfig(const SessionConfig& config, MainState& state)
{
    std::string label;
    if (config.openEnded) {
        // The open-ended branch does not touch sessionMinutes or remainingTime, so they keep
        // whatever the state held.
        state.remainingSeconds = 0;
        state.openEnded = true;
        label = openEndedLabel;
    } else {
        // A parse of zero or less gives 0 minutes. Example: "45" gives sessionMinutes 45,
        // remainingSeconds 2700 and remainingTime 45/1440 = 0.03125, the minutes as a fraction of
        // a 1440-minute day.
        const std::int32_t minutes = decimalToInt(config.duration);
        state.sessionMinutes = minutes > 0 ? static_cast<std::uint32_t>(minutes) : 0u;
        state.remainingSeconds = static_cast<std::int32_t>(state.sessionMinutes * 60u);
        state.remainingTime = static_cast<double>(state.sessionMinutes) / 1440.0;
        state.openEnded = false;
        label = remainingLabel;
    }
    state.randomCallers = config.randomCallers;
    // The rubber clock choice is stored as allowCompletion.
    state.allowCompletion = config.rubberClock;
    state.prefillBonus = config.prefillBonus;
    return label;
}

std::optional<std::string> summariseSessionConfig(const std::string& path, std::size_t maxLength)
{
    const auto c = readSessionConfig(path);
    if (!c)
        return std::nullopt;
    auto yes = [](bool v) { return v ? std::string("Yes") : std::string("No"); };
    // The cut at maxLength can fall in the middle of a line.
    std::string text = c->openEnded ? std::string("Open-ended \r\n") : "Duration(mins): " + c->duration + "\r\n";
    text += "Random Callers: " + yes(c->randomCallers) + "\r\n";
    text += "Name bonus: " + yes(c->prefillBonus) + "\r\n";
    text += "Complete QSO before ending: " + yes(c->rubberClock) + "\r\n";
    return boundedCopy(text, maxLength);
}

void chooseDuration(SessionConfig& config, const std::string& duration)
{
    config.duration = duration;
    config.openEnded = false;
}

void chooseOpenEnded(SessionConfig& config, bool openEnded)
{
    config.openEnded = openEnded;
    // Unticking leaves the cleared duration empty. A length must then be chosen again, or
    // sessionConfigError refuses the configuration.
    if (openEnded)
        config.duration.clear();
}

} // namespace zpt
