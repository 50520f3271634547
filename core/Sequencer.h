#pragma once

#include <chrono>
#include <deque>
#include <functional>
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

    Sequencer() = default;
    virtual ~Sequencer() = default;
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    // Runs the action now when nothing runs, otherwise after everything before it.
    void act(Step action);
    // A pause before the steps scheduled after it. Called from an action or a
    // step it belongs to that action's sequence; otherwise it starts one.
    void wait(std::chrono::milliseconds duration);
    // A step that runs once the waits scheduled before it are over.
    void then(Step step);

    // An action or a step is running, a wait is pending, or steps are left.
    bool busy() const { return running_ || timing_ || !steps_.empty(); }
    std::size_t queuedActions() const { return queued_.size(); }

    // Drops the rest of the running sequence and every queued action.
    void cancel();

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

    void schedule(Entry entry);
    void runOne(const Step& step);
    void pump();

    std::deque<Entry> steps_;
    std::deque<Step> queued_;
    std::vector<Entry> added_; // scheduled by the step that is running
    bool running_ = false;
    bool timing_ = false;
    bool pumping_ = false;
};

} // namespace zpt
