#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/MainState.h"
#include "core/MainView.h"

namespace zpt {

class Dialogs;
class Prompts;

// F12: the row to focus and select, the last one; none when the list is empty,
// after telling the user so.
std::optional<std::size_t> selectLastQso(std::size_t rowCount, Prompts& prompts);

// A row's received call and exchange, each trimmed of blanks and control
// characters, joined by single blanks ("K1ABC BOB 123").
std::string receivedItems(const LoggedQsoRow& row);

// Puts what the revised text holds in place of the row's received items: the
// call, the name (the report in ARRL DX CW) and the number, each only when the
// text has one; letter case stays as typed. Returns whether a cell changed.
bool applyRevision(LoggedQsoRow& row, const std::string& revisedText, Contest contest);

// Revises one logged row through the revision window. Only the row changes:
// the QSO is not judged again, its log line, points and counters stay. Returns
// whether the user applied the revision.
bool reviseQso(LoggedQsoRow& row, Contest contest, Dialogs& dialogs);

} // namespace zpt
