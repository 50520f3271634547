// Stand-ins for operations whose real definitions are built elsewhere (judging, the
// keyer's command language, the operator profile). Each goes as the real one lands;
// a duplicate definition at link time says which one to delete here.
#include <cctype>
#include <vector>

#include "app/Prompts.h"
#include "engine/Judge.h"
#include "engine/OperatorProfile.h"
#include "engine/Utility.h"
#include "keyer/KeyerCommand.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string word;
    for (const char ch : text + " ") {
        if (ch == ' ') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    return out;
}

bool looksLikeCall(const std::string& w)
{
    bool letter = false;
    bool digit = false;
    for (const char ch : w) {
        letter = letter || std::isalpha(static_cast<unsigned char>(ch));
        digit = digit || std::isdigit(static_cast<unsigned char>(ch));
    }
    return letter && digit && w.size() >= 3;
}

bool allDigits(const std::string& w)
{
    for (const char ch : w)
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
    return !w.empty();
}

} // namespace

EntryClass classifyEntry(const std::string& entry, Contest contest)
{
    bool call = false;
    bool ex1 = false;
    bool ex2 = false;
    for (const auto& w : words(toUpperAscii(entry))) {
        if (contest == Contest::ArrlDxCw && (w == "5NN" || w == "599")) {
            ex1 = true;
        } else if (allDigits(w) || (contest == Contest::ArrlDxCw && (w == "KW" || w == "K"))) {
            ex2 = true;
        } else if (looksLikeCall(w)) {
            call = true;
        } else {
            ex1 = true;
        }
    }
    // The report is taken for granted in ARRL DX CW.
    if (contest == Contest::ArrlDxCw && (call || ex2))
        ex1 = true;
    static constexpr EntryClass table[2][2][2] = {
        {{EntryClass::Empty, EntryClass::Exchange2Only}, {EntryClass::Exchange1Only, EntryClass::BothExchanges}},
        {{EntryClass::CallOnly, EntryClass::CallAndExchange2}, {EntryClass::CallAndExchange1, EntryClass::Complete}},
    };
    return table[call][ex1][ex2];
}

std::optional<JudgedQso> judgeQso(const std::string& entry, MainState& state, OperatorProfile& profile, DateTime)
{
    if (profile.callerCall.empty())
        return std::nullopt;
    JudgedQso q;
    q.row.sentCall = profile.callerCall;
    q.row.rcvdCall = entry;
    q.reviewLine = entry;
    state.sessionLog.push_back(q.reviewLine);
    state.unsavedQsos = true;
    state.exchangeSent = false;
    profile.prefilledName.clear();
    return q;
}

void loadOperatorProfile(OperatorProfile&, const std::string&) {}
void buildPreparedMessages(OperatorProfile&) {}

std::string fillPreparedExchange(const OperatorProfile& profile, const std::string& workedCall, std::size_t width,
                                 Prompts&)
{
    std::string text = profile.preparedExchange;
    const auto at = text.find('@');
    if (at != std::string::npos)
        text.replace(at, 1, workedCall);
    return boundedCopy(text, width);
}

void setCurrentCaller(OperatorProfile& profile, const std::string& callerCommand)
{
    std::vector<std::string> fields;
    std::string field;
    for (const char ch : callerCommand) {
        if (ch == ',') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    auto at = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    profile.callerCall = at(1);
    profile.callerName = at(2);
    profile.callerNumber = at(3);
}

namespace keyer {
std::string callCommand() { return "<C,>"; }
std::string workedCallCommand(std::string_view call) { return "<X," + std::string(call) + ",>"; }
std::string nameRepeatCommand() { return "<N,>"; }
std::string numberRepeatCommand() { return "<R,>"; }
std::string againCommand() { return "<A,>"; }
std::string sCommand() { return "<S,>"; }
} // namespace keyer

} // namespace zpt
