#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/DialogData.h"
#include "core/MainState.h"

namespace zpt {

// The lengths offered, in minutes, in the order shown.
const std::vector<std::string>& sessionLengths();

// What the configuration window shows: its choices and whether the bonus box may be ticked.
struct SessionConfigControls {
    SessionConfig config;
    bool prefillBonusEnabled = true;
};

// Reads the stored file over the controls as the window shows them: the stored length
// selects its item (none when it is not offered), the yes/no keys tick their boxes.
// The bonus box is enabled for the club test and disabled and unticked for ARRL DX CW,
// but only when the file holds its line. A missing file leaves the controls as given.
SessionConfigControls loadConfigControls(const std::string& path, Contest contest,
                                         SessionConfigControls current);

// The user's choices in the window: a chosen duration makes the session timed,
// ticking "Open-ended" drops the duration (unticking it leaves the list alone).
void chooseDuration(SessionConfig& config, const std::string& duration);
void chooseOpenEnded(SessionConfig& config, bool openEnded);

// Writes the five keys in their fixed order.
void writeSessionConfig(const std::string& path, const SessionConfig& config);

// Reads the file for taking the settings over: the duration text kept to 3
// characters, each yes/no false unless "YES". Nothing when the file is missing.
std::optional<SessionConfig> readSessionConfig(const std::string& path);

// Refuses a configuration that gives a session no length: no duration and not open-ended.
std::optional<std::string> sessionConfigError(const SessionConfig& config);

// The label above the remaining-time box for the settings taken over.
inline constexpr const char* openEndedLabel = "Open-ended";
inline constexpr const char* remainingLabel = "Remain(mins:secs)";

// Takes the settings over into the main window state (minutes, remaining
// seconds and time, the flags) and returns the caption of the label.
std::string takeOverSessionConfig(const SessionConfig& config, MainState& state);

// The short text the start-up question shows, cut at maxLength; nothing when the
// file does not exist.
std::optional<std::string> summariseSessionConfig(const std::string& path, std::size_t maxLength);

} // namespace zpt
