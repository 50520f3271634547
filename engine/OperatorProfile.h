#pragma once

#include <cstdint>
#include <string>

namespace zpt {

class Prompts;

// The user's station, message texts and prepared keyer messages, and the caller
// last sent to the keyer. Text fields keep their widths: longer values are cut.
struct OperatorProfile {
    std::string operatorCall;           // 12
    std::string operatorName;           // 12
    std::string operatorNumber;         // 5
    std::string operatorStateProvince;  // 2

    std::string callerCall;             // 12
    std::string callerName;             // 12 (the report in ARRL DX CW)
    std::string prefilledName;          // 12
    std::string callerNumber;           // 5 (the power in ARRL DX CW)
    std::string callerPitch;            // 5
    std::string callerSpeed;            // 3
    std::string callerVolume;           // 4

    std::string operatorPitch;          // 5
    std::string operatorSideToneVolume; // 4
    std::int32_t sideToneLevel = 0;
    std::string operatorSpeed;          // 3

    std::string cqText;                 // 100
    std::string exchangeText;           // 100
    std::string tuText;                 // 100
    std::string callRequestText;        // 100
    std::string nameRequestText;        // 100
    std::string numberRequestText;      // 100

    std::string preparedCq;             // 116 each
    std::string preparedQrl;
    std::string preparedExchange;       // holds the call placeholder "@"
    std::string preparedTu;
    std::string preparedCallRequest;
    std::string preparedNameRequest;
    std::string preparedNumberRequest;
    std::string preparedAgn;
};

// Reads UserRestart.rst into the profile (fields cut to width, absent keys kept),
// computes the side-tone level and rebuilds the prepared messages. The caller
// messages are rebuilt by the caller of this function (loadOperatorAndCallers does both).
void loadOperatorProfile(OperatorProfile& profile, const std::string& userRestartPath);

void buildPreparedMessages(OperatorProfile& profile);

// The exchange message with the worked call in place of "@", within width (a long
// text is shortened, the closing ",>" always kept);
// empty (after a "DEBUG:" message) when the prepared exchange has no lead or tail.
std::string fillPreparedExchange(const OperatorProfile& profile, const std::string& workedCall,
                                 std::size_t width, Prompts& prompts);

// Takes a caller command apart into the current caller fields.
void setCurrentCaller(OperatorProfile& profile, const std::string& callerCommand);

} // namespace zpt
