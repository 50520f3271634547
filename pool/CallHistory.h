#pragma once

#include <string>
#include <vector>

#include "contest/ContestDefinition.h"

namespace zpt {

class Random;
struct DrawRanges;

// A caller source for a contest defined by a file. Three kinds are taken:
//   - a call history file: "#" comment lines, a first line "!!Order!!,Call,Name,
//     Exch1,..." naming the columns, then one station a line in that order;
//   - a member list: "call,name,number" lines (read as Call, Name, Exch1);
//   - a super check partial file: one call a line.
struct CallSource {
    enum class Kind { CallHistory, MemberList, SuperCheckPartial } kind = Kind::SuperCheckPartial;
    std::vector<std::string> columns;             // upper case, "CALL" first for a call history
    std::vector<std::vector<std::string>> rows;   // one per station, pieces trimmed
};
CallSource readCallSource(const std::vector<std::string>& lines);

// The pool lines of the source for the contest, and what the import tells of it.
struct ContestPool {
    std::vector<std::string> lines;
    int skipped = 0;                      // station lines lacking a column the contest needs
    std::vector<std::string> missingColumns; // needed columns those lines lacked
    std::vector<std::string> drawnFields; // fields the source cannot give, drawn instead
    std::string message;                  // for the import's message box
};

// One pool line a station: the contest's fields from the source's columns where
// it has them (a station line lacking one is skipped and counted), drawn where
// the source has no such column, the fields of a column joined by blanks (a
// column with nothing to send is one blank, so the line keeps its pieces).
// Serial numbers are drawn for one moment of the contest, the same for every
// caller of the import, at each caller's own rate.
ContestPool composeContestPool(const contest::ContestDefinition& contest, const std::vector<std::string>& lines,
                               const DrawRanges& ranges, Random& random);

} // namespace zpt
