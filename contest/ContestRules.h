#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/ContestDefinition.h"
#include "core/MainState.h"

namespace zpt::contest {

// A number as CW operators send it, with letters standing for digits (T for 0,
// N for 9, and A for 1, O for 0 where the contest's custom has them): "5NN" is
// 599, "1TT" 100. Nothing when the text holds anything else or no digit at all
// is left ("NN" alone is not taken for a number).
std::optional<std::int64_t> cutNumberValue(std::string_view text, std::string_view cutLetters);

// The number cut the way a caller sends it now and then: every 0 as T and
// every 9 as N ("100" is "1TT").
std::string cutNumberText(std::string_view digits);

// The prefix by the rule of the world-wide prefix contest: letters and digits up
// to the last digit of the call ("K1ABC" K1, "2E0XYZ" 2E0); a portable digit
// replaces the call's own ("W1AW/4" W4); a prefix before the call stands for it
// ("DL/K1ABC" DL0 when it has no digit); /P, /M, /MM, /AM and /QRP change
// nothing; a call without any digit gets a 0 after its first two letters.
std::string wpxPrefix(std::string_view call);

// Whether a call belongs to North America by its first letters (K, N, W, AA-AL,
// VE, VA, VO, VY, XE, CY and similar).
bool isNorthAmerican(std::string_view call);

// A text of the operator's exchange with {name}, {number}, {state} and {call}
// filled in; {serial} stays for the QSO's own serial number.
std::string operatorText(std::string_view text, std::string_view name, std::string_view number,
                         std::string_view state, std::string_view call);

// The operator's whole exchange text (both columns) with {name}, {number}, {state} and {call} filled
// in; {serial} stays for the QSO's own serial number.
std::string operatorExchange(const ContestDefinition& contest, std::string_view name, std::string_view number,
                             std::string_view state, std::string_view call);

// The exchange text with {serial} replaced by the QSO's serial number.
std::string withSerial(std::string_view text, int serial);

// The points a counted QSO with that call earns, the operator's own call
// giving the home country where the contest counts by continents.
int qsoPoints(const ContestDefinition& contest, std::string_view call, std::string_view operatorCall);

// Score as the contest counts it: each counted QSO with a call not counted
// before earns its points; the score is the points times the distinct
// multipliers of those QSOs (times 1 for a contest without multipliers).
struct ClaimedScore {
    std::int64_t qsoPoints = 0;
    std::int64_t multipliers = 0;
    std::int64_t score = 0;
};
ClaimedScore claimedScore(const ContestDefinition& contest, const std::vector<ContestQso>& log,
                          std::string_view operatorCall);

// The column header line of the contest's session log, laid out as the
// built-in contests' with the contest's captions in place of name and number.
std::string logHeaderLine(const ContestDefinition& contest);

// The summary line of that score.
std::string claimedScoreLine(const ContestDefinition& contest, const ClaimedScore& score);

} // namespace zpt::contest
