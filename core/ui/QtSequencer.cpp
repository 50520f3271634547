#include "core/ui/QtSequencer.h"

namespace zpt {

QtSequencer::QtSequencer()
{
    timer_.setSingleShot(true);
    // A coarse timer may fire 5 % late; the keyer's pauses are to end on time.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { timerElapsed(); });
}

void QtSequencer::startTimer(std::chrono::milliseconds duration)
{
    timer_.start(duration);
}

void QtSequencer::stopTimer()
{
    timer_.stop();
}

} // namespace zpt
