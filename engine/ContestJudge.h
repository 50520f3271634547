#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contest/ContestDefinition.h"
#include "core/DateTime.h"
#include "core/MainState.h"
#include "engine/Judge.h"

namespace zpt {

// Entry reading and judging for a contest defined by a file. The entry is free
// text as in the built-in contests: the last call-like token is the call; then
// reports, list values, classes, numbers and names are taken in that order, each
// field the last token of its kind not taken already, so fields of the same kind
// fill from the end in the order the file lists them.
struct ReadEntry {
    std::string call;                // upper case, empty when none
    std::vector<std::string> values; // one per field of the contest, upper case, empty when not typed
};
ReadEntry readContestEntry(const contest::ContestDefinition& contest, const std::string& entry);

// The Enter class: exchange 1 and 2 are there when every field of that column
// that is not optional was typed.
EntryClass classifyContestEntry(const contest::ContestDefinition& contest, const std::string& entry);

// The fields' true values from the caller's two exchange texts: the words of
// each text go to that column's fields in file order.
std::vector<std::string> callerFieldValues(const contest::ContestDefinition& contest, const std::string& exchange1,
                                           const std::string& exchange2);

// Whether a typed value is right for the caller's value: numbers by value (cut
// numbers read), a report always, everything else as text in any letter case.
bool fieldRight(const contest::ContestField& field, const std::string& typed, const std::string& truth);

// Judges like the built-in contests (review line, row, counters, statistics) and
// adds the QSO to the contest's score list. The review line's points are the
// contest's points for that call when the call and both columns are right and
// the QSO is no dupe, else 0.
std::optional<JudgedQso> judgeContestQso(const contest::ContestDefinition& contest, const std::string& entry,
                                         MainState& state, OperatorProfile& profile, DateTime utc,
                                         bool dupe = false);

// In a contest defined by a file, the operator's exchange is the contest's, with
// the operator's name, number, state and call filled in; the prepared messages
// are rebuilt. The built-in contests keep the exchange of the operator window.
void applyContestExchange(MainState& state);

// The exchange message with the operator's serial number for the QSO being
// worked in place of {serial} (a contest defined by a file); else unchanged.
std::string withOwnSerial(const MainState& state, const std::string& message);

// The Enter class for whatever contest is chosen.
EntryClass classifyEntryFor(const std::string& entry, const MainState& state);

} // namespace zpt
