#include "engine/QsoFlow.h"

#include <cctype>
#include <cstdint>
#include <functional>

#include "core/MainView.h"
#include "core/Prompts.h"
#include "core/Clock.h"
#include "engine/ContestJudge.h"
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
void QsoFlow::act(Operation operation, std::function<void()> settle)
{
    seams_.sequencer.act([this, operation] { std::invoke(operation, *this); }, std::move(settle));
}

QsoFlow::KeyPress QsoFlow::pressed() const
{
    KeyPress press;
    press.entry = seams_.view.entryText();
    if (state_.ended)
        press.refusal = "Session has ended";
    else if (state_.paused)
        press.refusal = "Session is paused";
    return press;
}

// A sequence dropped while it ran (the keyer went away, the session ended)
// sends nothing more, also from the step that was running.
void QsoFlow::send(const std::string& command)
{
    if (seams_.sequencer.runningDropped())
        return;
    seams_.keyer.sendToKeyer(command);
}

bool QsoFlow::sessionGuard(const KeyPress& press)
{
    if (press.refusal) {
        seams_.prompts.notice("Advisory", press.refusal, NoticeIcon::Information);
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

void QsoFlow::callCqByKey(const KeyPress& press)
{
    if (state_.profile.preparedCq.empty()) {
        seams_.prompts.message("ERROR:CQ message not defined -- use Setup | Operator Info");
        return;
    }
    if (!sessionGuard(press))
        return;
    send(state_.profile.preparedCq);
    if (pileupOn()) {
        // The callers wait for the CQ to end on their own.
        callersUp();
        state_.exchangeSent = false;
        return;
    }
    sendNextCaller();
    // The new caller has had no exchange, also when the rest of the sequence is dropped.
    state_.exchangeSent = false;
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this] { callCommandIfTimeLeft(); });
}

void QsoFlow::keyF1()
{
    act([press = pressed()](QsoFlow& flow) { flow.callCqByKey(press); });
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

bool QsoFlow::sendExchange(const std::string& entry)
{
    if (state_.profile.preparedExchange.empty()) {
        seams_.prompts.message("ERROR:Exchange message not defined -- use Setup | Operator Info");
        return false;
    }
    const std::string worked = callFinder(entry, width::call);
    if (worked.empty())
        return false;
    const std::string message =
        withOwnSerial(state_, fillPreparedExchange(state_.profile, worked, width::keyerMessageLong, seams_.prompts));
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

namespace {

// The entry once the exchange has gone out: a blank after the text the key
// took, ahead of the letters typed since. An entry edited within that text
// since the key is left as the user made it.
std::string readiedForExchange(const std::string& used, const std::string& now)
{
    if (now.compare(0, used.size(), used) != 0)
        return now;
    const std::string typedSince = now.substr(used.size());
    if (!typedSince.empty() && typedSince.front() == ' ')
        return now;
    return used + " " + typedSince;
}

// The entry once the QSO it held is logged: only the letters typed after the
// key stay. An entry edited within the logged text since the key was a late
// correction of that QSO and goes with it.
std::string leftAfterLogging(const std::string& used, const std::string& now)
{
    if (now.compare(0, used.size(), used) != 0)
        return {};
    std::size_t from = used.size();
    while (from < now.size() && now[from] == ' ')
        ++from;
    return now.substr(from);
}

} // namespace

// The worked call is the one in the entry when the key was pressed: letters
// typed during the wait belong to the exchange and follow the blank.
void QsoFlow::exchangeWithWorkedCall(const std::string& entry, bool fromButton)
{
    if (pileupCalling() && !callFinder(entry, width::call).empty()) {
        // The caller the call fits is loaded as the current caller; the rest stop.
        const auto chosen = pileup_.answer(callFinder(entry, width::call));
        if (!chosen) {
            // Nobody recognises the call: the exchange goes out, and all call again.
            sendExchange(entry);
            state_.exchangeSent = false;
            seams_.sequencer.wait(stepWait);
            seams_.sequencer.then([this] { sendAll(pileup_.callAgain({})); });
            return;
        }
        send(pileupSilenceCommand());
        send(*chosen);
        setCurrentCaller(state_.profile, *chosen);
    }
    sendExchange(entry);
    if (fromButton)
        seams_.view.focusEntry();
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this, entry, fromButton] {
        const std::string worked = callFinder(entry, width::call);
        if (worked.empty())
            return;
        send(keyer::workedCallCommand(worked));
        if (!fromButton)
            seams_.view.setEntryText(readiedForExchange(entry, seams_.view.entryText()));
    });
}

void QsoFlow::keyF2()
{
    act([press = pressed()](QsoFlow& flow) {
        if (flow.sessionGuard(press))
            flow.exchangeWithWorkedCall(press.entry, false);
    });
}

void QsoFlow::buttonF2()
{
    act([entry = seams_.view.entryText()](QsoFlow& flow) { flow.exchangeWithWorkedCall(entry, true); });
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
void QsoFlow::logPressed(const std::string& entry)
{
    seams_.view.setEntryText(leftAfterLogging(entry, seams_.view.entryText()));
    judge(entry);
}

void QsoFlow::buttonF3()
{
    const std::string entry = seams_.view.entryText();
    act([entry](QsoFlow& flow) { flow.thankByButton(entry); },
        [this, entry] {
            if (!state_.profile.preparedTu.empty())
                logPressed(entry);
        });
}

void QsoFlow::thankByButton(const std::string& entry)
{
    if (state_.profile.preparedTu.empty()) {
        seams_.prompts.message(userMessageError);
        return;
    }
    send(state_.profile.preparedTu);
    logPressed(entry);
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
    const KeyPress press = pressed();
    std::function<void()> settle;
    if (!press.refusal)
        settle = [this, entry = press.entry] { logPressed(entry); };
    act(
        [press](QsoFlow& flow) {
            if (flow.sessionGuard(press))
                flow.thankByKey(press.entry);
        },
        std::move(settle));
}

void QsoFlow::thankByKey(const std::string& entry)
{
    send(state_.profile.preparedTu);
    logPressed(entry);
    seams_.sequencer.wait(stepWait);
    seams_.sequencer.then([this] {
        if (pileupOn())
            return callersUp();
        sendNextCaller();
        callCommandIfTimeLeft();
    });
}

void QsoFlow::thankAndLog(const std::string& entry)
{
    send(state_.profile.preparedTu);
    logPressed(entry);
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

// A request counts when its message goes out: a repeat command dropped with
// its sequence (Stop, the session's end) leaves the request counted.
void QsoFlow::request(const std::string& prepared, const std::string& followUp, std::int32_t& count,
                      bool reportEmpty)
{
    if (prepared.empty()) {
        if (reportEmpty)
            seams_.prompts.message(userMessageError);
        return;
    }
    send(prepared);
    ++count;
    seams_.view.focusEntry();
    seams_.sequencer.wait(requestWait);
    seams_.sequencer.then([this, followUp] { send(followUp); });
}

void QsoFlow::callRequest(const std::string& entry)
{
    if (pileupCalling()) {
        // "K5?" or "K5" asks the callers with that part; nothing typed asks everybody.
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

void QsoFlow::requestByKey(void (QsoFlow::*operation)())
{
    act([press = pressed(), operation](QsoFlow& flow) {
        if (flow.sessionGuard(press))
            (flow.*operation)();
    });
}

void QsoFlow::keyF5()
{
    act([press = pressed()](QsoFlow& flow) {
        if (flow.sessionGuard(press))
            flow.callRequest(press.entry);
    });
}
void QsoFlow::keyF6() { requestByKey(&QsoFlow::nameRequest); }
void QsoFlow::keyF7() { requestByKey(&QsoFlow::numberRequest); }
void QsoFlow::keyF8() { requestByKey(&QsoFlow::agnRequest); }

void QsoFlow::buttonF5()
{
    act([entry = seams_.view.entryText()](QsoFlow& flow) { flow.callRequest(entry); });
}
void QsoFlow::buttonF6() { act(&QsoFlow::nameRequest); }
void QsoFlow::buttonF7() { act(&QsoFlow::numberRequest); }
void QsoFlow::buttonF8() { act(&QsoFlow::agnRequest); }

// The list takes the keyboard at once, so the keys after F12 reach the
// revision; the last row is selected once the keys before F12 have logged
// their QSOs.
void QsoFlow::keyF12()
{
    seams_.view.focusLoggedQsos();
    act([](QsoFlow& flow) { flow.session_.selectLastQso(); });
}

void QsoFlow::buttonF12()
{
    keyF12();
}

// Enter's class is that of the entry as typed when it was pressed; what it
// does for the class follows the exchange sent flag as the keys before it
// leave it.
void QsoFlow::keyEnter()
{
    const KeyPress press = pressed();
    const EntryClass entryClass = classifyEntryFor(press.entry, state_);
    const bool sessionRunning = session_.sessionTimerRunning();
    std::function<void()> settle;
    if (!press.refusal && entryClass == EntryClass::Complete)
        settle = [this, entry = press.entry] { logPressed(entry); };
    act([press, entryClass, sessionRunning](
            QsoFlow& flow) { flow.enter(press, entryClass, sessionRunning); },
        std::move(settle));
}

void QsoFlow::enter(const KeyPress& press, EntryClass entryClass, bool sessionRunning)
{
    if (!sessionGuard(press))
        return;
    if (pileupCalling()) {
        if (const auto part = partialCallAsked(press.entry)) {
            pileupRequest(*part);
            return;
        }
    }
    switch (enterActionFor(entryClass, state_.exchangeSent)) {
    case EnterAction::CallCqOrStart:
        if (sessionRunning)
            callCqByKey(press);
        else
            session_.startSession();
        break;
    case EnterAction::ExchangeWithWorkedCall: exchangeWithWorkedCall(press.entry, false); break;
    case EnterAction::CallRequest: callRequest(press.entry); break;
    case EnterAction::NameRequest: nameRequest(); break;
    case EnterAction::NumberRequest: numberRequest(); break;
    case EnterAction::ThankAndLog: thankAndLog(press.entry); break;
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
