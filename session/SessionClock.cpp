/*
 * Maps each session phase to the state of the main window's controls and the colour of its
 * remaining-time box, and formats the clock texts and the first log line. Stopped and Over share
 * one control set and one colour.
 */
#include "session/SessionClock.h"

#include <cstdio>

#include "core/DateTime.h"

namespace zpt {

ControlStates controlsFor(SessionPhase phase)
{
    ControlStates c;
    // The F12 button is live exactly while the F12 key in the entry field works.
    switch (phase) {
    case SessionPhase::Idle:
        c = {true, false, false, false, true, false, true};
        break;
    case SessionPhase::Started:
        c = {false, true, false, true, true, true, true};
        break;
    case SessionPhase::Resumed:
        c = {false, true, false, true, true, true, true};
        break;
    case SessionPhase::Paused:
        c = {false, false, true, true, false, false, false};
        break;
    case SessionPhase::Stopped:
    case SessionPhase::Over:
        c = {true, false, false, false, false, false, false};
        break;
    }
    return c;
}

TimeBoxColour timeBoxColourFor(SessionPhase phase)
{
    switch (phase) {
    case SessionPhase::Idle: return TimeBoxColour::Normal;
    case SessionPhase::Started:
    case SessionPhase::Resumed: return TimeBoxColour::Running;
    case SessionPhase::Paused: return TimeBoxColour::Paused;
    case SessionPhase::Stopped:
    case SessionPhase::Over: return TimeBoxColour::Ended;
    }
    // Reached only for a value outside the enumeration, which falls back to the normal colour.
    return TimeBoxColour::Normal;
}

std::string remainingTimeText(std::int32_t remainingSeconds)
{
    return formatDateTime("nn:ss", static_cast<double>(remainingSeconds) / 86400.0);
}

std::string elapsedTimeText(std::int64_t elapsedSeconds)
{
    // A negative time is shown as "00:00".
    if (elapsedSeconds < 0)
        elapsedSeconds = 0;
    const long long h = elapsedSeconds / 3600;
    const long long m = (elapsedSeconds / 60) % 60;
    const long long s = elapsedSeconds % 60;
    char text[32];
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds, "1:02:05"; the hours are not padded,
    // while minutes and seconds are.
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", m, s);
    return text;
}

std::string sessionStartLine(bool openEnded, std::uint32_t sessionMinutes, const std::string& utcTime,
                             const std::string& contestName)
{
    // The open-ended line names no length and no contest.
    if (openEnded)
        return "Open-ended session started at: " + utcTime;
    return "Session of " + std::to_string(sessionMinutes) + " minute duration started at: " + utcTime + " for " +
           contestName;
}

} // namespace zpt
