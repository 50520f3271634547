#pragma once

#include <cstdint>
#include <string>

#include "core/MainState.h"

namespace zpt {

class Prompts;

// The operator profile itself is part of the main window state (core/MainState.h).

// Reads UserRestart.rst into the profile (fields cut to width, absent keys kept),
// computes the side-tone level and rebuilds the prepared messages. The caller
// messages are rebuilt by the caller of this function (loadOperatorAndCallers does both).
void loadOperatorProfile(OperatorProfile& profile, const std::string& userRestartPath);

void buildPreparedMessages(OperatorProfile& profile);

// The exchange message with the worked call in place of "@", within width (a long
// text is shortened, the closing ",>" always kept);
// empty (after a "DEBUG:" message) when the prepared exchange has no lead or tail.
std::string fillPreparedExchange(const OperatorProfile& profile, const std::string& workedCall,
                                 std::size_t width, Prompts& prompts);

// Takes a caller command apart into the current caller fields.
void setCurrentCaller(OperatorProfile& profile, const std::string& callerCommand);

// No caller sent yet: empties the current caller and the pre-filled name.
void clearCurrentCaller(OperatorProfile& profile);

} // namespace zpt
