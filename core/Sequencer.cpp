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

} // namespace

void Sequencer::act(Step action)
{
    queued_.push_back(std::move(action));
    if (!busy() && !pumping_)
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

void Sequencer::cancel()
{
    if (timing_) {
        timing_ = false;
        stopTimer();
    }
    steps_.clear();
    queued_.clear();
    added_.clear();
}

void Sequencer::timerElapsed()
{
    if (!timing_)
        return;
    timing_ = false;
    if (!pumping_)
        pump();
}

// Runs one action or step; what it scheduled goes in front of the steps still
// left, so a step that waits delays the rest of its own sequence.
void Sequencer::runOne(const Step& step)
{
    added_.clear();
    try {
        FlagGuard running(running_);
        step();
    } catch (...) {
        // Like a handler stopped by an error: the rest of its sequence is dropped;
        // the queued actions still run, on the next turn of the timer.
        added_.clear();
        steps_.clear();
        if (!queued_.empty()) {
            timing_ = true;
            startTimer(std::chrono::milliseconds{0});
        }
        throw;
    }
    steps_.insert(steps_.begin(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
}

void Sequencer::pump()
{
    FlagGuard pumping(pumping_);
    for (;;) {
        if (timing_)
            return;
        if (!steps_.empty()) {
            Entry next = std::move(steps_.front());
            steps_.pop_front();
            if (next.run) {
                runOne(next.run);
            } else if (next.pause.count() > 0) {
                timing_ = true;
                startTimer(next.pause);
            }
            continue;
        }
        if (queued_.empty())
            return;
        Step action = std::move(queued_.front());
        queued_.pop_front();
        runOne(action);
    }
}

} // namespace zpt
