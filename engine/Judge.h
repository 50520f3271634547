#pragma once

#include <optional>
#include <string>

#include "core/MainState.h"
#include "core/MainView.h"
#include "core/DateTime.h"
#include "engine/OperatorProfile.h"

namespace zpt {

// What an unfinished entry holds, so Enter knows what to do next.
enum class EntryClass : int {
    Empty = 0,
    CallOnly = 1,
    Exchange1Only = 2,
    Exchange2Only = 3,
    CallAndExchange1 = 4,
    CallAndExchange2 = 5,
    BothExchanges = 6,
    Complete = 7,
};

EntryClass classifyEntry(const std::string& entry, Contest contest);

// The class of an entry from what was found in it.
EntryClass entryClassOf(bool hasCall, bool hasExchange1, bool hasExchange2);

struct JudgedQso {
    std::string reviewLine;   // the QSO review line added to the session log
    LoggedQsoRow row;         // the row for the logged-QSO list
    int points = 0;
    // What was copied per field (the report "599" in ARRL DX CW) and whether each was right.
    std::string copiedCall;
    std::string copiedExchange1;
    std::string copiedExchange2;
    bool callRight = false;
    bool exchange1Right = false;
    bool exchange2Right = false;
    bool bonus = false;
    bool dupe = false;        // the call was already in the log: no points
    int pileupSize = 1;       // callers answering at once when it was logged
};

// Judges the entry against the current caller at the given UTC time: marks and
// points, counters and statistics, the review line appended to the session log,
// the unsaved flag set, the exchange sent flag and the pre-filled name cleared.
// Ending an extended session is left to the caller. Nothing is judged, counted
// or logged while no caller has been sent (the current caller has no call).
// Adds a perfect QSO's caller to the speed, pitch and volume statistics.
void addPerfectQsoStatistics(SessionCounters& counters, std::uint32_t speed, std::uint32_t pitch, std::uint32_t volume);

// How each part of a judged QSO was copied, as its review line shows it: "OK"
// (or "OK+Bonus") or the true value with the error marker, already padded.
struct QsoMarks {
    std::string call;
    std::string exchange1;
    std::string exchange2;
};

// The end of judging that every contest shares: the marks, the points (none for
// a dupe) and the caller's pitch, speed and level close the review line, which
// joins the session log; the caller of a perfect QSO that is no dupe joins the
// statistics; the exchange sent flag and the pre-filled name are cleared. The
// judged QSO comes back with its line, points, dupe flag and its row's date,
// time and sent call; the contest fills in what was copied.
JudgedQso closeJudgedQso(MainState& state, OperatorProfile& profile, const std::string& timestamp,
                         const std::string& line, const QsoMarks& marks, int points, bool perfect, bool dupe);

// A dupe is judged and logged as any QSO but scores no points.
std::optional<JudgedQso> judgeQso(const std::string& entry, MainState& state, OperatorProfile& profile, DateTime utc,
                                  bool dupe = false);

} // namespace zpt
