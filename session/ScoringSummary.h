#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MainState.h"

namespace zpt {

// A share as a true percentage with two decimals: 2 of 3 is "66.67", none of
// none is "0.00". The point is always "." so logs read the same everywhere.
std::string percentText(std::uint64_t part, std::uint64_t whole);

// The minutes the hourly rate is based on: the configured length of a timed
// session; for a session without a fixed length the minutes it actually ran,
// at least 1.
std::uint32_t rateMinutes(const MainState& state, std::uint32_t minutesRun);

// The score card of a finished session: 32 lines, or 34 with the bonus lines,
// labelled for the contest. The rate divides by rateMinutes (at least 1).
std::vector<std::string> scoringSummary(const SessionCounters& counters, Contest contest,
                                        bool prefillBonus, std::uint32_t rateMinutes);

// Appends the score card of the session in the state to its session log; for a
// contest defined by a file one more line gives the score as the contest counts it.
void writeScoringSummary(MainState& state, std::uint32_t minutesRun);

} // namespace zpt
