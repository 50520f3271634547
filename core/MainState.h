#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateTime.h"

namespace zpt {

enum class Contest : int { VexilZpt = 0, ArrlDxCw = 1 };

inline constexpr const char* vexilContestName = "Vexil ZPT";
inline constexpr const char* arrlContestName = "ARRL DX CW";

// The log header lines, one per contest; their columns match the QSO review line.
std::string logHeaderLine(Contest contest);

// The instruction shown in the import window, one per contest.
std::string importInstruction(Contest contest);

// Contest flag from the name: ARRL DX CW in any letter case, else the club test.
Contest contestFromName(const std::string& name);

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
    // The caller's two exchange texts as sent, uncut: a contest defined by a
    // file carries several fields in each.
    std::string callerExchange1;        // 100
    std::string callerExchange2;        // 100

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

struct StartupAnswers {
    bool reconnectPort = false;
    bool keepContest = false;
    bool keepOperator = false;
    bool keepSession = false;
    bool keepPool = false;
};

// A judged QSO of a contest defined by a file, as its score counts it.
struct ContestQso {
    std::string call;        // as copied
    bool counted = false;    // call and every exchange field right
    std::string multiplier;  // the multiplier it brings, empty for none
};

// Counters and statistics of the running session, reset at every start.
struct SessionCounters {
    std::int32_t callersSent = 0;
    std::int32_t perfectQsos = 0;
    std::int32_t totalPoints = 0;
    std::int32_t correctCalls = 0;
    std::int32_t correctNames = 0;
    std::int32_t correctNumbers = 0;
    std::uint32_t speedMaximum = 0;
    std::uint32_t speedTotal = 0;
    std::uint32_t pitchMaximum = 0;
    std::uint32_t pitchMinimum = 2000;
    std::uint32_t pitchTotal = 0;
    std::uint32_t volumeMaximum = 0;
    std::uint32_t volumeMinimum = 2000;
    std::uint32_t volumeTotal = 0;
    std::int32_t callRequests = 0;
    std::int32_t nameRequests = 0;
    std::int32_t numberRequests = 0;
    std::int32_t agnRequests = 0;
    std::int32_t bonusCount = 0;
    // Every judged QSO of a contest defined by a file, in log order; its length
    // is also the operator's last serial number.
    std::vector<ContestQso> contestQsos;
};

// The state the main window owns for the whole run.
struct MainState {
    std::vector<std::string> callersToSend;
    std::vector<std::string> callerMessages;
    std::vector<std::string> sessionLog;

    std::int32_t nextCallerIndex = 0;
    std::int32_t poolSize = 0;
    DateTime remainingTime = 0;
    std::int32_t remainingSeconds = 0;
    std::int32_t bonusCountdown = 0;
    std::uint32_t sessionMinutes = 0;

    bool openEnded = true;
    bool unsavedQsos = false;
    bool logSaved = false;
    bool randomCallers = false;
    bool paused = false;
    bool ended = false;
    bool exchangeSent = false;
    bool allowCompletion = false;
    bool sessionExtended = false;
    bool prefillBonus = false;
    bool contestChanged = false;
    // How many callers answer each CQ (1..8); one is the plain flow.
    std::int32_t callersAtOnce = 1;

    SessionCounters counters;
    StartupAnswers startup;

    OperatorProfile profile;

    std::string contestName = vexilContestName;
    Contest contest = Contest::VexilZpt;
};

// The log holds what no save has written yet: the closing questions ask again.
inline void markLogChanged(MainState& state)
{
    state.unsavedQsos = true;
    state.logSaved = false;
}

} // namespace zpt
