#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/MainState.h"
#include "engine/Judge.h"
#include "engine/Pileup.h"

namespace zpt {

class MainView;
class Prompts;
class KeyerLink;
class Clock;
class Sequencer;
class Random;

// What the QSO flow needs of the session around it.
class SessionHooks {
public:
    virtual ~SessionHooks() = default;
    virtual bool sessionTimerRunning() const = 0;
    // Seconds the flow may count on; an open-ended session always has enough.
    virtual std::int32_t secondsLeft() const = 0;
    virtual void startSession() = 0;
    // A QSO was judged: its row is shown and an extended session ends.
    virtual void qsoJudged(const JudgedQso& qso) = 0;
    virtual void selectLastQso() = 0;
    // A caller went to the keyer and became the current caller.
    virtual void callerSent() {}
};

// What Enter does for an entry class and the exchange sent flag.
enum class EnterAction { CallCqOrStart, ExchangeWithWorkedCall, CallRequest, NameRequest, NumberRequest, ThankAndLog };
EnterAction enterActionFor(EntryClass entryClass, bool exchangeSent);

// The seams the flow talks to.
struct QsoSeams {
    MainView& view;
    Prompts& prompts;
    KeyerLink& keyer;
    Clock& clock;
    Sequencer& sequencer;
    Random& random;
};

// Runs the contacts: the function keys and buttons, Enter, the bonus window.
// Every key is a sequence of keyer commands separated by fixed waits; the keyer
// never answers, so those waits are its pacing. The sequencer keeps the waits
// without holding the window, and a key pressed while a sequence runs waits
// its turn there. A key acts on what the window showed when it was pressed:
// the entry as typed then and whether the session took keys then.
class QsoFlow {
public:
    static constexpr std::chrono::milliseconds stepWait{500};
    static constexpr std::chrono::milliseconds requestWait{750};

    QsoFlow(MainState& state, QsoSeams seams, SessionHooks& session);

    // Keys in the entry field.
    void keyF1();
    void keyF2();
    void keyF3();
    void keyF5();
    void keyF6();
    void keyF7();
    void keyF8();
    void keyF12();
    void keyEnter();

    // Buttons: no session guard (they are greyed when no session runs).
    void buttonF1();
    void buttonF2();
    void buttonF3();
    void buttonF5();
    void buttonF6();
    void buttonF7();
    void buttonF8();
    void buttonF12();

    void bonusTick();

    // Sends the caller at the next caller index and makes it the current caller.
    void sendNextCaller();
    // Sends the exchange with the worked call found in `entry`; false when nothing was sent.
    bool sendExchange(const std::string& entry);

    // A session starts: no pileup left over from the last one.
    void newSession() { pileup_.clear(); }
    // The user changed the entry: a call already in the log is marked "DUPE"
    // while several callers answer at once.
    void entryEdited();
    const Pileup& pileup() const { return pileup_; }

private:
    // What the window showed when a key was pressed.
    struct KeyPress {
        std::string entry;
        // The advisory the session guard gives for the key; none while the session takes keys.
        const char* refusal = nullptr;
    };

    KeyPress pressed() const;
    // Runs the operation through the sequencer: now, or after the running sequence.
    // `settle` is what is still done if the queue is settled before it ran.
    template <typename Operation>
    void act(Operation operation, std::function<void()> settle = {});
    bool sessionGuard(const KeyPress& press);
    void callCqByKey(const KeyPress& press);
    void callCqByButton();
    void thankByButton(const std::string& entry);
    void thankByKey(const std::string& entry);
    void enter(const KeyPress& press, EntryClass entryClass, bool sessionRunning);
    void exchangeWithWorkedCall(const std::string& entry, bool fromButton);
    void thankAndLog(const std::string& entry);
    // The QSO in `entry` is logged: that part leaves the entry field and is judged.
    void logPressed(const std::string& entry);
    void requestByKey(void (QsoFlow::*operation)());
    // In a pileup the entry as the key found it says which callers are asked.
    void callRequest(const std::string& entry);
    void nameRequest();
    void numberRequest();
    void agnRequest();
    void request(const std::string& prepared, const std::string& followUp, std::int32_t& count, bool reportEmpty);
    void judge(const std::string& entry);
    void callCommandIfTimeLeft();
    bool moreThanFiveSecondsLeft() const { return session_.secondsLeft() > 5; }
    void send(const std::string& command);
    std::string takeNextCaller();

    // Several callers at once; the hooks below run only then.
    bool pileupOn() const { return state_.callersAtOnce > 1; }
    bool pileupCalling() const { return pileupOn() && !pileup_.working(); }
    void callersUp();
    void sendAll(const std::vector<std::string>& commands);
    void pileupRequest(const std::string& part);
    bool inLog(const std::string& call) const;

    MainState& state_;
    QsoSeams seams_;
    SessionHooks& session_;
    Pileup pileup_;
};

} // namespace zpt
