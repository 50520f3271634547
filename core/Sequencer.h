#pragma once

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace zpt {

// Runs the keyer's timed sequences without holding the thread. The keyer never
// answers, so fixed pauses between commands are its pacing; they are kept by a
// timer while the window goes on painting and taking typed letters.
//
// An action (what a key or button does) runs at once up to its first wait();
// what it schedules with then() after a wait runs once the wait is over. An
// action that arrives while a sequence is still running is queued and runs when
// it has ended, in the order the actions came, so every command goes out in the
// same order and with the same pauses as if each action had waited in place.
//
// The queue is kept here; a subclass supplies only the one-shot timer.
class Sequencer {
public:
    using Step = std::function<void()>;
    // Shows the failure that stopped a step, and returns when the user has read it.
    using FailureDisplay = std::function<void(const std::string& text)>;

    Sequencer() = default;
    virtual ~Sequencer() = default;
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    // Runs the action now when nothing runs, otherwise after everything before it.
    // `settle` is what the action still has to do if it is settled before it ran
    // (see settle()); an action without one is simply dropped then.
    void act(Step action, Step settle = {});
    // A pause before the steps scheduled after it. Called from an action or a
    // step it belongs to that action's sequence; otherwise it starts one.
    void wait(std::chrono::milliseconds duration);
    // A step that runs once the waits scheduled before it are over.
    void then(Step step);

    // An action or a step is running, a wait is pending, steps are left, or a
    // failure is being shown.
    bool busy() const { return running_ || timing_ || pumping_ || !steps_.empty(); }
    std::size_t queuedActions() const { return queued_.size(); }

    // Drops the rest of the running sequence and every queued action.
    void cancel();
    // Drops the rest of the running sequence and runs the settle step of each
    // queued action, in order and without waits, then forgets the queue: the
    // work already asked for that needs no keyer (a QSO pressed is judged and
    // logged) is done, and nothing more goes out.
    void settle();
    // The action or step running now belongs to a sequence that was dropped
    // while it ran: what is left of it is to send nothing.
    bool runningDropped() const { return running_ && dropped_; }

    // A failed step drops the rest of its sequence; the failure is shown here
    // and the queue goes on once the display has returned. Without a display the
    // queue goes on first and the failure is thrown to the caller afterwards.
    void setFailureDisplay(FailureDisplay display) { failureDisplay_ = std::move(display); }

protected:
    // One-shot timer: timerElapsed() is to be called once `duration` has passed.
    virtual void startTimer(std::chrono::milliseconds duration) = 0;
    virtual void stopTimer() = 0;
    // The pending wait is over; the sequence goes on. A timer may also call this
    // from inside startTimer (a fake clock that moves at once).
    void timerElapsed();

private:
    struct Entry {
        std::chrono::milliseconds pause{0};
        Step run; // empty for a pause
    };
    struct Queued {
        Step action;
        Step settle;
    };

    void schedule(Entry entry);
    void runOne(const Step& step);
    void pump();
    void dropRunning();
    // Shows a failure, or keeps the first one to throw once the queue has gone on.
    void failed(std::exception_ptr failure, std::exception_ptr& unshown);

    std::deque<Entry> steps_;
    std::deque<Queued> queued_;
    std::vector<Entry> added_; // scheduled by the step that is running
    FailureDisplay failureDisplay_;
    bool running_ = false;
    bool timing_ = false;
    bool pumping_ = false;
    bool dropped_ = false;
};

} // namespace zpt
