#pragma once

#include <cstdint>
#include <string>

#include "core/MainView.h"

namespace zpt {

// Where a session stands. Running has two forms: Resume leaves the Edit Log button
// greyed, Start does not.
enum class SessionPhase { Idle, Started, Resumed, Paused, Stopped, Over };

// The controls and the remaining-time box colour of each phase.
ControlStates controlsFor(SessionPhase phase);
TimeBoxColour timeBoxColourFor(SessionPhase phase);

// The countdown shown in the remaining-time box: minutes and seconds of the time
// of day, so an hour or more wraps ("nn:ss").
std::string remainingTimeText(std::int32_t remainingSeconds);

// The elapsed time of an open-ended session: "mm:ss", or "h:mm:ss" from an hour on.
std::string elapsedTimeText(std::int64_t elapsedSeconds);

// The first line of the session log.
std::string sessionStartLine(bool openEnded, std::uint32_t sessionMinutes, const std::string& utcTime,
                             const std::string& contestName);

} // namespace zpt
