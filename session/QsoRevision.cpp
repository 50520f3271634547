/*
 * Turns a logged row's received items into the text the revision window edits, then puts the
 * edited text back. receivedItems joins the trimmed call, name and number; reviseQso shows them
 * and hands the user's text to applyRevision. There the call, the name or report, and the number
 * finders each pick their item from the whole text, and only cells whose finder returns something
 * different are overwritten.
 */
#include "session/QsoRevision.h"

#include <algorithm>
#include <string_view>

#include "core/Dialogs.h"
#include "core/Prompts.h"
#include "engine/Finders.h"
#include "core/Utility.h"

namespace zpt {
namespace {

// Blanks and control characters at both ends go; inside the text they stay.
std::string trimmed(std::string_view text)
{
    // Every byte up to the blank counts as blank or control; the unsigned cast keeps bytes from
    // 0x80 up, so letters of other encodings are never stripped.
    auto strip = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && strip(text[first]))
        ++first;
    while (last > first && strip(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

void replaceWhenFound(std::string& cell, const std::string& found, bool& changed)
{
    // An empty result means the text holds no such item, so the cell keeps its value; an equal one
    // leaves changed untouched.
    if (found.empty() || found == cell)
        return;
    cell = found;
    changed = true;
}

// In ARRL DX CW a typed "599" is the report, never the power as well.
std::string withoutReports(std::string_view text)
{
    std::string rest;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string_view token = text.substr(pos, end - pos);
        // Tokens the report finder takes are dropped, but each token still leaves its blank: "599
        // 100" becomes " 100 ".
        if (reportFinder(token, width::name).empty())
            rest.append(token);
        rest.push_back(' ');
        pos = end + 1;
    }
    return rest;
}

} // namespace

std::optional<std::size_t> selectLastQso(std::size_t rowCount, Prompts& prompts)
{
    if (rowCount == 0) {
        prompts.message("The log is empty -- nothing to edit");
        return std::nullopt;
    }
    return rowCount - 1;
}

std::string receivedItems(const LoggedQsoRow& row)
{
    return trimmed(row.rcvdCall) + " " + trimmed(row.rcvdName) + " " + trimmed(row.rcvdNumber);
}

bool applyRevision(LoggedQsoRow& row, const std::string& revisedText, Contest contest)
{
    bool changed = false;
    const bool arrl = contest == Contest::ArrlDxCw;
    replaceWhenFound(row.rcvdCall, callFinder(revisedText, width::call), changed);
    replaceWhenFound(row.rcvdName,
                     arrl ? reportFinder(revisedText, width::name) : nameFinder(revisedText, width::name),
                     changed);
    replaceWhenFound(row.rcvdNumber,
                     numberFinder(arrl ? withoutReports(revisedText) : revisedText, width::number), changed);
    return changed;
}

bool reviseQso(LoggedQsoRow& row, Contest contest, Dialogs& dialogs)
{
    const auto revised = dialogs.showReviseQso(receivedItems(row));
    if (!revised)
        return false;
    // The flag of applyRevision is not passed on: applying a text that changes nothing still
    // returns true.
    applyRevision(row, *revised, contest);
    return true;
}

} // namespace zpt
