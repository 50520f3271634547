/*
 * Drives the keyer from a steady clock. pump works out how many samples should have been handed
 * out by now, renders whole periods until caught up, and passes each period to the sink. start
 * runs pump on a thread that wakes once per period, and stop clears the flag under the mutex,
 * wakes the thread and joins it.
 */
#include "softkeyer/PacedOutput.h"

#include "softkeyer/SoftKeyer.h"

namespace zpt::softkeyer {

PacedOutput::PacedOutput(SampleSink sink, std::size_t period)
    : sink_(std::move(sink)), period_(period == 0 ? defaultPeriod : period), buffer_(period_)
{
}

PacedOutput::~PacedOutput() { stop(); }

void PacedOutput::begin(SoftKeyer& keyer, std::chrono::steady_clock::time_point origin)
{
    keyer_ = &keyer;
    origin_ = origin;
    rendered_ = 0;
}

void PacedOutput::pump(std::chrono::steady_clock::time_point now)
{
    if (!keyer_)
        return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - origin_).count();
    // The period that plays now is handed out at its start, as a sound card asks for it.
    const std::int64_t due = elapsed * sampleRate / 1'000'000 + static_cast<std::int64_t>(period_);
    while (rendered_ + static_cast<std::int64_t>(period_) <= due) {
        keyer_->render(buffer_.data(), period_);
        if (sink_)
            sink_(buffer_.data(), period_);
        rendered_ += static_cast<std::int64_t>(period_);
    }
}

void PacedOutput::start(SoftKeyer& keyer)
{
    stop();
    begin(keyer, std::chrono::steady_clock::now());
    running_ = true;
    thread_ = std::thread([this] {
        // The tick truncates to 5333 µs for 256 samples. pump counts from elapsed time, so this
        // shifts only wake times, not the samples rendered.
        const auto tick = std::chrono::microseconds(static_cast<std::int64_t>(period_) * 1'000'000 / sampleRate);
        auto next = origin_;
        std::unique_lock lock(mutex_);
        while (running_) {
            pump(std::chrono::steady_clock::now());
            next += tick;
            wake_.wait_until(lock, next, [this] { return !running_; });
        }
    });
}

void PacedOutput::stop()
{
    {
        std::lock_guard lock(mutex_);
        // There is nothing to stop when no thread was started.
        if (!running_ && !thread_.joinable())
            return;
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

} // namespace zpt::softkeyer
