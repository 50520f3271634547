/*
 * Fills the operator profile from a settings file, turns its texts into ready keyer commands, and
 * sets or clears the caller being worked. loadOperatorProfile reads each key into a profile field
 * cut to its width, derives the side-tone level from the volume text, then builds the prepared
 * messages, which carry that level with the operator's pitch and speed. fillPreparedExchange later
 * puts a worked call into the prepared exchange. setCurrentCaller splits a caller command into the
 * caller fields, and clearCurrentCaller empties them again.
 */
#include "engine/OperatorProfile.h"

#include <vector>

#include "core/Prompts.h"
#include "core/Utility.h"
#include "keyer/KeyerCommand.h"
#include "pool/PoolFile.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// Binds a settings key to a profile field by reference, so the key may only be used while that
// field exists; each value read is cut to fieldWidth before it is stored.
SettingsKey keyInto(const char* key, std::string& field, std::size_t fieldWidth)
{
    return {key, [&field, fieldWidth](const std::string& value) { field = boundedCopy(value, fieldWidth); }};
}

} // namespace

void loadOperatorProfile(OperatorProfile& profile, const std::string& userRestartPath)
{
    readSettingsFile(userRestartPath, {
                                          keyInto("USERCALL", profile.operatorCall, width::call),
                                          keyInto("USERNAME", profile.operatorName, width::name),
                                          keyInto("USERNUMBER", profile.operatorNumber, width::number),
                                          keyInto("USERSTATEPROVINCE", profile.operatorStateProvince, 2),
                                          keyInto("USERPITCH", profile.operatorPitch, 5),
                                          keyInto("USERSTONEVOL", profile.operatorSideToneVolume, 4),
                                          keyInto("USERSPEED", profile.operatorSpeed, 3),
                                          keyInto("USERCQMSG", profile.cqText, width::text),
                                          keyInto("USEREXMSG", profile.exchangeText, width::text),
                                          keyInto("USERTUMSG", profile.tuText, width::text),
                                          keyInto("REQCALL", profile.callRequestText, width::text),
                                          keyInto("REQNAME", profile.nameRequestText, width::text),
                                          keyInto("REQNUMBER", profile.numberRequestText, width::text),
                                      });
    // Must come before buildPreparedMessages, which puts sideToneLevel into every prepared
    // command; the volume text is read as a percentage and turned into a keyer level.
    profile.sideToneLevel = keyer::levelFromPercent(decimalToInt(profile.operatorSideToneVolume));
    buildPreparedMessages(profile);
}

void buildPreparedMessages(OperatorProfile& profile)
{
    // Every prepared message carries the operator's current pitch, speed and side-tone level and
    // is held to keyer::preparedLimit, so a change to any of these needs the messages built again.
    const auto prepared = [&profile](const std::string& text) {
        return keyer::messageCommand(text, profile.operatorPitch, profile.operatorSpeed, profile.sideToneLevel,
                                     keyer::preparedLimit);
    };
    profile.preparedCq = prepared(profile.cqText);
    profile.preparedQrl = prepared("QRL?");
    // "@" stands for the call the user works; it is filled in just before sending.
    profile.preparedExchange = prepared("@ " + profile.exchangeText);
    profile.preparedTu = prepared(profile.tuText);
    profile.preparedCallRequest = prepared(profile.callRequestText);
    profile.preparedNameRequest = prepared(profile.nameRequestText);
    profile.preparedNumberRequest = prepared(profile.numberRequestText);
    profile.preparedAgn = prepared("AGN");
}

std::string fillPreparedExchange(const OperatorProfile& profile, const std::string& workedCall,
                                 std::size_t width, Prompts& prompts)
{
    const std::string& prepared = profile.preparedExchange;
    const auto at = prepared.find('@');
    auto parts = keyer::splitCommand(prepared);
    // The "@" needs text both before and after it in the whole command, and the first field of the
    // split command must hold it; otherwise the result is an empty string.
    const bool hasLead = at != std::string::npos && at > 0;
    const bool hasTail = at != std::string::npos && at + 1 < prepared.size();
    if (!hasLead || !hasTail || !parts || parts->fields.empty() ||
        parts->fields.front().find('@') == std::string::npos) {
        prompts.message("DEBUG: pLead or pTail is null");
        return {};
    }
    // The call takes the place of the first "@" and the whole rest of the message
    // follows it, so the command keeps its pitch, speed, level and closing ",>"
    // even when the exchange text holds another "@". Recomposing shortens the
    // text, not the frame, when a long call pushes it past the width.
    std::string& text = parts->fields.front();
    const auto placeholder = text.find('@');
    text.replace(placeholder, 1, workedCall);
    return keyer::composeCommand(parts->letter, std::move(parts->fields), width, {0});
}

void setCurrentCaller(OperatorProfile& profile, const std::string& callerCommand)
{
    const auto fields = pool::commaPieces(callerCommand);
    // Fields are numbered from 1 as the command reads; a number past the last piece gives an empty
    // string, so a short command leaves the later caller fields empty.
    const auto field = [&fields](std::size_t number) -> std::string {
        return number <= fields.size() ? fields[number - 1] : std::string{};
    };
    profile.callerCall = boundedCopy(field(2), width::call);
    profile.callerName = boundedCopy(field(3), width::name);
    profile.callerNumber = boundedCopy(field(4), width::number);
    // The third and fourth pieces serve twice: as name and number cut to their own widths, and as
    // the two exchange fields cut to the text width.
    profile.callerExchange1 = boundedCopy(field(3), width::text);
    profile.callerExchange2 = boundedCopy(field(4), width::text);
    profile.callerPitch = boundedCopy(field(5), 5);
    profile.callerSpeed = boundedCopy(field(6), 3);
    // The seventh piece is a keyer level; it is stored as a percentage in text of at most four
    // characters.
    profile.callerVolume = boundedCopy(std::to_string(keyer::percentFromLevel(decimalToInt(field(7)))), 4);
}

void clearCurrentCaller(OperatorProfile& profile)
{
    // Only the caller fields and the pre-filled name are emptied; the operator's own fields and
    // the prepared messages stay as they are.
    for (std::string* field : {&profile.callerCall, &profile.callerName, &profile.prefilledName,
                               &profile.callerNumber, &profile.callerPitch, &profile.callerSpeed,
                               &profile.callerVolume, &profile.callerExchange1, &profile.callerExchange2})
        field->clear();
}

} // namespace zpt
