#include "engine/QsoFlow.h"

#include <cctype>
#include <cstdint>
#include <functional>

#include "core/MainView.h"
#include "core/Prompts.h"
#include "core/Clock.h"
#include "engine/Finders.h"
#include "core/Random.h"
#include "core/Utility.h"
#include "core/Sequencer.h"
#include "keyer/KeyerCommand.h"
#include "core/KeyerLink.h"

namespace zpt {
namespace {

constexpr const char* userMessageError = "ERROR:User message not defined -- use Setup | Operator Info";

void warnPoolIncomplete(Prompts& prompts)
{
    prompts.notice("Warning", std::string("Pool setup is incomplete \r\n") + "Redo Operator Info and Session Config",
                   NoticeIcon::Warning);
}

bool isBlankOrControl(char ch)
{
    return ch == ' ' || std::iscntrl(static_cast<unsigned char>(ch));
}

std::string trimmed(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isBlankOrControl(text[b]))
        ++b;
    while (e > b && isBlankOrControl(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

} // namespace

EnterAction enterActionFor(EntryClass entryClass, bool exchangeSent)
{
    switch (entryClass) {
    case EntryClass::Empty: return EnterAction::CallCqOrStart;
    case EntryClass::CallOnly: return exchangeSent ? EnterAction::NameRequest : EnterAction::ExchangeWithWorkedCall;
    case EntryClass::Exchange1Only: return EnterAction::NumberRequest;
    case EntryClass::Exchange2Only: return EnterAction::NameRequest;
    case EntryClass::CallAndExchange1:
        return exchangeSent ? EnterAction::NumberRequest : EnterAction::ExchangeWithWorkedCall;
    case EntryClass::CallAndExchange2: return EnterAction::NameRequest;
    case EntryClass::BothExchanges: return EnterAction::CallRequest;
    case EntryClass::Complete: return EnterAction::ThankAndLog;
    }
    return EnterAction::CallCqOrStart;
}

QsoFlow::QsoFlow(MainState& state, QsoSeams seams, SessionHooks& session)
    : state_(state), seams_(seams), session_(session), pileup_(seams.random)
{
}

template <typename Operation>
void QsoFlow::act(Operation operation)
{
    seams_.sequencer.act([this, operation] { std::invoke(operation, *this); });
}

void QsoFlow::send(const std::string& command)
{
    seams_.keyer.sendToKeyer(command);
}

bool QsoFlow::sessionGuard()
{
    if (state_.ended) {
        seams_.prompts.notice("Advisory", "Session has ended", NoticeIcon::Information);
        return false;
    }
    if (state_.paused) {
        seams_.prompts.notice("Advisory", "Session is paused", NoticeIcon::Information);
        return false;
    }
    return true;
}

void QsoFlow::callCommandIfTimeLeft()
{
    if (moreThanFiveSecondsLeft())
        send(keyer::callCommand());
}

void QsoFlow::sendNextCaller()
{
    if (!session_.sessionTimerRunning() || session_.secondsLeft() < 5)
        return;
    const auto& messages = state_.callerMessages;
    if (messages.empty()) {
        warnPoolIncomplete(seams_.prompts);
        return;
    }
    const std::string message = takeNextCaller();
    send(message);
    setCurrentCaller(state_.profile, message);
    session_.callerSent();
}

// The caller message at the next caller index; the index moves on.
std::string QsoFlow::takeNextCaller()
{
    const auto& messages = state_.callerMessages;
    const auto count = static_cast<std::int32_t>(messages.size());
    if (count == 0)
        return {};
    if (state_.nextCallerIndex < 0 || state_.nextCallerIndex >= count)
        state_.nextCallerIndex = 0;
    std::string message = messages[static_cast<std::size_t>(state_.nextCallerIndex)];

    // A random draw takes from every caller, the last one included.
    if (state_.randomCallers)
        state_.nextCallerIndex = seams_.random.uniform(0, count - 1);
    else
        ++state_.nextCallerIndex;
    if (state_.nextCallerIndex >= count)
        state_.nextCallerIndex = 0;
    // Nobody calls the operator with the operator's own call; the wrap happens on the next send.
    const std::string nextCall = callerCallOf(messages[static_cast<std::size_t>(state_.nextCallerIndex)]);
    if (!nextCall.empty() && equalsIgnoreCase(nextCall, state_.profile.operatorCall))
        ++state_.nextCallerIndex;
    ++state_.counters.callersSent;
    return message;
}

void QsoFlow::sendAll(const std::vector<std::string>& commands)
{
    for (const std::string& command : commands)
        send(command);
}

// The pileup comes up (or back) after a CQ or a TU, under the same rules as a
// single caller: only while the session clock runs with more than 5 s left.
void QsoFlow::callersUp()
{
    if (!session_.sessionTimerRunning() || !moreThanFiveSecondsLeft())
        return;
    if (state_.callerMessages.empty()) {
        warnPoolIncomplete(seams_.prompts);
        return;
    }
    // The keyer may still hold a caller being worked; it stops with the others.
    send(pileupSilenceCommand());
    sendAll(pileup_.callersUp(state_.callersAtOnce, [this] { return takeNextCaller(); }));
    session_.callerSent();
}

// A question for the callers whose call holds the part (all for none): the
// call request goes out, and those callers call again.
void QsoFlow::pileupRequest(const std::string& part)
{
    if (state_.profile.preparedCallRequest.empty()) {
        seams_.prompts.message(userMessageError);
        return;
    }
    send(state_.profile.preparedCallRequest);
    seams_.view.focusEntry();
    seams_.sequencer.wait(requestWait);
    seams_.sequencer.then([this, part] {
        sendAll(pileup_.callAgain(part));
        ++state_.counters.callRequests;
    });
}

bool QsoFlow::inLog(const std::string& call) const
{
    for (std::size_t i = 0; i < seams_.view.loggedQsoCount(); ++i) {
        if (equalsIgnoreCase(trimmed(seams_.view.loggedQso(i).rcvdCall), call))
            return true;
    }
    return false;
}

void QsoFlow::entryEdited()
{
    if (!pileupOn())
        return;
    const std::string call = callFinder(seams_.view.entryText(), width::call);
    seams_.view.setDupeMark(!call.empty() && inLog(call));
}

void QsoFlow::callCqByKey()
{
    if (state_.profile.preparedCq.empty()) {
        seams_.prompts.message("ERROR:CQ message not defined -- use Setup | Operator Info");
        return;
    }
    if (!sessionGuard())
        return;
    send(state_.profile.preparedCq);
    if (pileupOn()) {
        // The callers wait for the CQ to end on their own.
        callersUp();
        state_.exchangeSent = false;
        return;
    }
    sendNextCaller();
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this] {
        callCommandIfTimeLeft();
        state_.exchangeSent = false;
    });
}

void QsoFlow::keyF1()
{
    act(&QsoFlow::callCqByKey);
}

void QsoFlow::buttonF1()
{
    act(&QsoFlow::callCqByButton);
}

void QsoFlow::callCqByButton()
{
    if (state_.callersToSend.empty()) {
        seams_.prompts.message("ERROR: You should define a set of callers - see File menu.");
        return;
    }
    if (state_.callerMessages.empty()) {
        seams_.prompts.message("ERROR: Use menu Setup | Operator Info to reload your info");
        return;
    }
    send(state_.profile.preparedCq);
    if (pileupOn()) {
        callersUp();
        seams_.view.focusEntry();
        return;
    }
    sendNextCaller();
    seams_.view.focusEntry();
    // The keyer is polled with S while the caller's call goes out.
    for (int round = 0; round < 10; ++round) {
        seams_.sequencer.then([this] { send(keyer::sCommand()); });
        seams_.sequencer.wait(stepWait);
    }
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this] { callCommandIfTimeLeft(); });
}

bool QsoFlow::sendExchange()
{
    if (state_.profile.preparedExchange.empty()) {
        seams_.prompts.message("ERROR:Exchange message not defined -- use Setup | Operator Info");
        return false;
    }
    const std::string worked = callFinder(seams_.view.entryText(), width::call);
    if (worked.empty())
        return false;
    const std::string message = fillPreparedExchange(state_.profile, worked, width::keyerMessageLong, seams_.prompts);
    if (message.empty())
        return false;
    if (state_.prefillBonus) {
        state_.bonusCountdown = sendingTimeEstimate(message, decimalToInt(state_.profile.operatorSpeed)) / 1000;
        seams_.view.setBonusTimer(true);
        seams_.view.setBonusLight(true, true);
    } else {
        seams_.view.setBonusLight(false, false);
    }
    send(message);
    state_.exchangeSent = true;
    return true;
}

// The worked call is the one in the entry when the key was pressed: letters
// typed during the wait belong to the exchange and follow the blank.
void QsoFlow::exchangeWithWorkedCall(bool fromButton)
{
    const std::string entry = seams_.view.entryText();
    if (pileupCalling() && !callFinder(entry, width::call).empty()) {
        // The caller the call fits is loaded as the current caller; the rest stop.
        const auto chosen = pileup_.answer(callFinder(entry, width::call));
        if (!chosen) {
            // Nobody recognises the call: the exchange goes out, and all call again.
            sendExchange();
            state_.exchangeSent = false;
            seams_.sequencer.wait(stepWait);
            seams_.sequencer.then([this] { sendAll(pileup_.callAgain({})); });
            return;
        }
        send(pileupSilenceCommand());
        send(*chosen);
        setCurrentCaller(state_.profile, *chosen);
    }
    sendExchange();
    if (fromButton)
        seams_.view.focusEntry();
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this, entry, fromButton] {
        const std::string worked = callFinder(entry, width::call);
        if (worked.empty())
            return;
        send(keyer::workedCallCommand(worked));
        if (fromButton)
            return;
        const std::string now = seams_.view.entryText();
        if (now.compare(0, entry.size(), entry) == 0)
            seams_.view.setEntryText(entry + " " + now.substr(entry.size()));
    });
}

void QsoFlow::keyF2()
{
    act([](QsoFlow& flow) {
        if (flow.sessionGuard())
            flow.exchangeWithWorkedCall(false);
    });
}

void QsoFlow::buttonF2()
{
    act([](QsoFlow& flow) { flow.exchangeWithWorkedCall(true); });
}

void QsoFlow::judge(const std::string& entry)
{
    if (!pileupOn()) {
        if (auto judged = judgeQso(entry, state_, state_.profile, utcTimestamp(seams_.clock)))
            session_.qsoJudged(*judged);
        return;
    }
    // Logged without an exchange first: judged against the caller the call fits best.
    const std::string copied = callFinder(toUpperAscii(entry), width::call);
    if (!pileup_.working()) {
        if (const auto chosen = pileup_.answer(copied, width::call))
            setCurrentCaller(state_.profile, *chosen);
    }
    const int size = pileup_.size();
    // A station already in the log scores nothing the second time.
    const bool dupe = !copied.empty() && inLog(copied);
    pileup_.logged();
    seams_.view.setDupeMark(false);
    if (auto judged = judgeQso(entry, state_, state_.profile, utcTimestamp(seams_.clock), dupe)) {
        judged->pileupSize = size;
        session_.qsoJudged(*judged);
    }
}

// The entry is emptied before judging: judging the last QSO of an extended session
// ends it, and the field must then keep "The session is over".
void QsoFlow::buttonF3()
{
    act(&QsoFlow::thankByButton);
}

void QsoFlow::thankByButton()
{
    if (state_.profile.preparedTu.empty()) {
        seams_.prompts.message(userMessageError);
        return;
    }
    send(state_.profile.preparedTu);
    const std::string entry = seams_.view.entryText();
    seams_.view.setEntryText("");
    judge(entry);
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this] {
        if (pileupOn())
            return callersUp();
        sendNextCaller();
        callCommandIfTimeLeft();
    });
}

void QsoFlow::keyF3()
{
    act(&QsoFlow::thankByKey);
}

void QsoFlow::thankByKey()
{
    if (!sessionGuard())
        return;
    send(state_.profile.preparedTu);
    const std::string entry = seams_.view.entryText();
    seams_.view.setEntryText("");
    judge(entry);
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this] {
        if (pileupOn())
            return callersUp();
        sendNextCaller();
        callCommandIfTimeLeft();
    });
}

void QsoFlow::thankAndLog()
{
    send(state_.profile.preparedTu);
    const std::string entry = seams_.view.entryText();
    seams_.view.setEntryText("");
    judge(entry);
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this] {
        if (pileupOn())
            return callersUp();
        if (moreThanFiveSecondsLeft()) {
            sendNextCaller();
            send(keyer::callCommand());
        }
    });
}

void QsoFlow::request(const std::string& prepared, const std::string& followUp, std::int32_t& count,
                      bool reportEmpty)
{
    if (prepared.empty()) {
        if (reportEmpty)
            seams_.prompts.message(userMessageError);
        return;
    }
    send(prepared);
    seams_.view.focusEntry();
    seams_.sequencer.wait(requestWait);
    seams_.sequencer.then([this, followUp, &count] {
        send(followUp);
        ++count;
    });
}

void QsoFlow::callRequest()
{
    if (pileupCalling()) {
        // "K5?" or "K5" asks the callers with that part; nothing typed asks everybody.
        const std::string entry = seams_.view.entryText();
        std::string part = partialCallAsked(entry).value_or(trimmed(entry));
        if (const auto blank = part.find_last_of(' '); blank != std::string::npos)
            part = part.substr(blank + 1);
        pileupRequest(part);
        return;
    }
    request(state_.profile.preparedCallRequest, keyer::callCommand(), state_.counters.callRequests, true);
}

void QsoFlow::nameRequest()
{
    request(state_.profile.preparedNameRequest, keyer::nameRepeatCommand(), state_.counters.nameRequests, true);
}

void QsoFlow::numberRequest()
{
    request(state_.profile.preparedNumberRequest, keyer::numberRepeatCommand(), state_.counters.numberRequests,
            true);
}

void QsoFlow::agnRequest()
{
    request(state_.profile.preparedAgn, keyer::againCommand(), state_.counters.agnRequests, false);
}

void QsoFlow::keyF5()
{
    act([](QsoFlow& flow) {
        if (flow.sessionGuard())
            flow.callRequest();
    });
}

void QsoFlow::keyF6()
{
    act([](QsoFlow& flow) {
        if (flow.sessionGuard())
            flow.nameRequest();
    });
}

void QsoFlow::keyF7()
{
    act([](QsoFlow& flow) {
        if (flow.sessionGuard())
            flow.numberRequest();
    });
}

void QsoFlow::keyF8()
{
    act([](QsoFlow& flow) {
        if (flow.sessionGuard())
            flow.agnRequest();
    });
}

void QsoFlow::buttonF5() { act(&QsoFlow::callRequest); }
void QsoFlow::buttonF6() { act(&QsoFlow::nameRequest); }
void QsoFlow::buttonF7() { act(&QsoFlow::numberRequest); }
void QsoFlow::buttonF8() { act(&QsoFlow::agnRequest); }

// The last row is selected once the keys before F12 have logged their QSOs.
void QsoFlow::keyF12()
{
    act([](QsoFlow& flow) { flow.session_.selectLastQso(); });
}

void QsoFlow::buttonF12()
{
    keyF12();
}

void QsoFlow::keyEnter()
{
    act(&QsoFlow::enter);
}

void QsoFlow::enter()
{
    if (!sessionGuard())
        return;
    if (pileupCalling()) {
        if (const auto part = partialCallAsked(seams_.view.entryText())) {
            pileupRequest(*part);
            return;
        }
    }
    const EntryClass entryClass = classifyEntry(seams_.view.entryText(), state_.contest);
    switch (enterActionFor(entryClass, state_.exchangeSent)) {
    case EnterAction::CallCqOrStart:
        if (session_.sessionTimerRunning())
            callCqByKey();
        else
            session_.startSession();
        break;
    case EnterAction::ExchangeWithWorkedCall: exchangeWithWorkedCall(false); break;
    case EnterAction::CallRequest: callRequest(); break;
    case EnterAction::NameRequest: nameRequest(); break;
    case EnterAction::NumberRequest: numberRequest(); break;
    case EnterAction::ThankAndLog: thankAndLog(); break;
    }
}

void QsoFlow::bonusTick()
{
    const std::int32_t before = state_.bonusCountdown;
    if (before > INT32_MIN)
        --state_.bonusCountdown;
    if (before == 1 && state_.bonusCountdown == 0)
        state_.profile.prefilledName = nameFinder(toUpperAscii(trimmed(seams_.view.entryText())), width::name);
    // Red only once an exchange has opened a bonus window; hidden before that.
    if (state_.bonusCountdown < 0 && state_.prefillBonus && state_.exchangeSent)
        seams_.view.setBonusLight(true, false);
    if (!state_.prefillBonus)
        seams_.view.setBonusLight(false, false);
}

} // namespace zpt
