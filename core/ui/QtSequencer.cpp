#include "core/ui/QtSequencer.h"

namespace zpt {
namespace {

// A step run straight after its wait takes well under this; a message box
// shown by the step does not, and the next pause then counts from its closing.
constexpr std::chrono::milliseconds chainSlack{20};

} // namespace

QtSequencer::QtSequencer()
{
    timer_.setSingleShot(true);
    // A coarse timer may fire 5 % late; the keyer's pauses are to end on time.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        elapsing_ = true;
        try {
            timerElapsed();
        } catch (...) {
            elapsing_ = false;
            throw;
        }
        elapsing_ = false;
    });
}

// A timer fires up to a millisecond late. A wait that follows straight on from
// the last one counts from when that one was due, so the lateness is not added
// up over a run of waits (the F1 button's ten polls).
void QtSequencer::startTimer(std::chrono::milliseconds duration)
{
    const Steady::time_point now = Steady::now();
    const bool chained = elapsing_ && now - due_ < chainSlack;
    due_ = (chained ? due_ : now) + duration;
    const auto left = std::chrono::round<std::chrono::milliseconds>(due_ - now);
    timer_.start(left.count() > 0 ? left : std::chrono::milliseconds{0});
}

void QtSequencer::stopTimer()
{
    timer_.stop();
}

} // namespace zpt
