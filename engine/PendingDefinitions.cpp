// Stand-ins for operations whose real definitions are built elsewhere (the keyer's
// command language, the operator profile). Each goes as the real one lands;
// a duplicate definition at link time says which one to delete here.
#include <vector>

#include "app/Prompts.h"
#include "engine/OperatorProfile.h"
#include "engine/Utility.h"
#include "keyer/KeyerCommand.h"

namespace zpt {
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
