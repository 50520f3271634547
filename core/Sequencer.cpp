#include "core/Sequencer.h"

#include <utility>

namespace zpt {
namespace {

// Sets a flag for the life of a scope, also when the scope is left by an exception.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

std::string failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unexpected error stopped the action.";
    }
}

} // namespace

void Sequencer::act(Step action, Step settle)
{
    queued_.push_back({std::move(action), std::move(settle)});
    if (!busy())
        pump();
}

void Sequencer::wait(std::chrono::milliseconds duration)
{
    schedule({duration, {}});
}

void Sequencer::then(Step step)
{
    schedule({std::chrono::milliseconds{0}, std::move(step)});
}

void Sequencer::schedule(Entry entry)
{
    if (running_) {
        added_.push_back(std::move(entry));
        return;
    }
    steps_.push_back(std::move(entry));
    if (!timing_ && !pumping_)
        pump();
}

void Sequencer::dropRunning()
{
    if (timing_) {
        timing_ = false;
        stopTimer();
    }
    steps_.clear();
    added_.clear();
    // What the running step schedules from here on is dropped with it.
    if (running_)
        dropped_ = true;
}

void Sequencer::cancel()
{
    dropRunning();
    queued_.clear();
}

void Sequencer::settle()
{
    dropRunning();
    // Taken out first: a settle step may itself settle (a judged QSO ends the session).
    std::deque<Queued> left;
    left.swap(queued_);
    std::exception_ptr unshown;
    for (Queued& queued : left) {
        if (!queued.settle)
            continue;
        std::exception_ptr failure;
        try {
            queued.settle();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            failed(std::move(failure), unshown);
    }
    if (unshown)
        std::rethrow_exception(unshown);
}

void Sequencer::timerElapsed()
{
    if (!timing_)
        return;
    timing_ = false;
    if (!pumping_)
        pump();
}

void Sequencer::failed(std::exception_ptr failure, std::exception_ptr& unshown)
{
    if (failureDisplay_)
        failureDisplay_(failureText(failure));
    else if (!unshown)
        unshown = std::move(failure);
}

// Runs one action or step; what it scheduled goes in front of the steps still
// left, so a step that waits delays the rest of its own sequence.
void Sequencer::runOne(const Step& step)
{
    added_.clear();
    dropped_ = false;
    {
        FlagGuard running(running_);
        step();
    }
    if (!dropped_)
        steps_.insert(steps_.begin(), std::make_move_iterator(added_.begin()),
                      std::make_move_iterator(added_.end()));
    added_.clear();
    dropped_ = false;
}

// The display of a failure runs inside the loop: nothing of the queue runs
// while the user reads it, and the queue goes on as soon as it is closed.
void Sequencer::pump()
{
    FlagGuard pumping(pumping_);
    std::exception_ptr unshown;
    for (;;) {
        if (timing_)
            break;
        Step next;
        if (!steps_.empty()) {
            Entry entry = std::move(steps_.front());
            steps_.pop_front();
            if (!entry.run) {
                if (entry.pause.count() > 0) {
                    timing_ = true;
                    startTimer(entry.pause);
                }
                continue;
            }
            next = std::move(entry.run);
        } else if (!queued_.empty()) {
            next = std::move(queued_.front().action);
            queued_.pop_front();
        } else {
            break;
        }
        std::exception_ptr failure;
        try {
            runOne(next);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // Like a handler stopped by an error: the rest of its sequence is dropped.
            added_.clear();
            steps_.clear();
            dropped_ = false;
            failed(std::move(failure), unshown);
        }
    }
    if (unshown)
        std::rethrow_exception(unshown);
}

} // namespace zpt
