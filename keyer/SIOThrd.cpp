/*
 * Runs a reader thread that polls the keyer's serial port while the UI thread writes to it, pauses
 * it, closes it and reconfigures it. The two threads share the pause count, the terminate flag,
 * the in-port-calls flag, the loop-ended flag, the cycle count, the failure and the pending
 * hand-over, all under one mutex, and they signal each other through one condition variable. Each
 * cycle waits until no pause is held, reads the bytes that are waiting, then posts them to the UI
 * thread and blocks until they have been consumed. A port failure ends the loop and posts the lost
 * handler; a later openAndStart starts a new loop.
 */
#include "keyer/SIOThrd.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/Prompts.h"

namespace zpt {

// One batch of received bytes on its way to the UI thread. The posted task sets done after the
// callback has run, and terminate sets cancelled so the reader stops waiting. It is shared because
// both the posted task and the reader hold it.
struct TSIOThread::HandOver {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    bool cancelled = false;
    std::vector<char> bytes;
};

std::string openFailureMessage(const ECommError& error, const std::string& portName)
{
    // An Open error code adds the "already in use" hint; any other code gets the plain text.
    std::string text = error.code() == CommErrorCode::Open ? "Error opening comm port. Port already in use?"
                                                            : "Error opening comm port.";
    // With no port name there is no device to show, so the system's reason is left out as well.
    if (portName.empty()) {
        text += "\nNo port was selected.";
        return text;
    }
    text += "\n" + devicePath(portName);
    // A system error of 0 means there is no reason to append.
    if (error.systemError() != 0)
        text += ": " + systemReason(error.systemError());
    if (error.systemError() == EACCES || error.systemError() == EPERM)
        text += "\nOn Linux, serial ports are open to the members of the dialout group: run "
                "\"sudo usermod -aG dialout $USER\", then log out and in again.";
    return text;
}

// The pause count starts at 1, so the new thread waits in run without touching the port until
// openAndStart sets the count to 0.
TSIOThread::TSIOThread(const std::string& portName, ReceiveCallback onReceive, UiPost post, Prompts& prompts,
                       std::chrono::milliseconds pollInterval)
    : onReceive_(std::move(onReceive)), post_(std::move(post)), prompts_(prompts), pollInterval_(pollInterval)
{
    port_.setPortName(portName);
    port_.setBaudRate(57600);
    port_.setDataBits(8);
    port_.setStopBits(StopBits::One);
    port_.setParity(Parity::None);
    // The thread is started last, after every member it reads has been set.
    thread_ = std::thread([this] { run(); });
}

TSIOThread::~TSIOThread()
{
    // Terminate wakes the loop from its pause wait, its poll sleep or its hand-over wait, so the
    // join below returns.
    terminate();
    if (thread_.joinable())
        thread_.join();
}

void TSIOThread::startLoop()
{
    // Assigning to a joinable std::thread would call std::terminate, so the thread that has ended
    // is joined first.
    if (thread_.joinable())
        thread_.join();
    {
        std::lock_guard lock(mutex_);
        loopEnded_ = false;
        // Cleared so that loopEnded and loopFailure describe the new loop, not the one that ended.
        failure_.reset();
    }
    thread_ = std::thread([this] { run(); });
}

bool TSIOThread::openAndStart()
{
    try {
        port_.open();
    } catch (const ECommError& e) {
        prompts_.message(openFailureMessage(e, port_.portName()));
        // The return value is true on every path, including this one; the pause count is left as
        // it was, so the loop stays paused.
        return true;
    }
    try {
        bool restart = false;
        {
            std::lock_guard lock(mutex_);
            // Setting the count to 0 drops every nested pause at once, not just one.
            pauseCount_ = 0;
            restart = loopEnded_ && !terminated_;
        }
        // Wakes a run loop that is waiting for the pause count to reach 0.
        changed_.notify_all();
        // A loop that ended on a vanished device is started again for the new open.
        if (restart)
            startLoop();
        port_.writeText("\r");
    } catch (const ECommError& e) {
        prompts_.message(openFailureMessage(e, port_.portName()));
    }
    return true;
}

// The pause returns only once the loop is outside its port calls, so the close cannot land in the
// middle of a read. The pause is not undone here; openAndStart clears it.
void TSIOThread::pauseAndClose()
{
    pause();
    port_.close();
}

void TSIOThread::reconfigure(const std::string& portName, std::uint32_t baud, std::uint8_t dataBits,
                             StopBits stopBits, Parity parity)
{
    // Taken before the close, because the close makes isOpen false. A port that was closed only
    // takes the new settings, which the next openAndStart uses.
    const bool wasOpen = port_.isOpen();
    pauseAndClose();
    port_.setPortName(portName);
    port_.setBaudRate(baud);
    port_.setDataBits(dataBits);
    port_.setStopBits(stopBits);
    port_.setParity(parity);
    if (wasOpen)
        openAndStart();
}

bool TSIOThread::send(const std::string& text)
{
    // The write runs on the caller's thread, not on the reader thread.
    if (paused())
        return false;
    port_.writeText(text);
    return true;
}

void TSIOThread::pause()
{
    std::unique_lock lock(mutex_);
    ++pauseCount_;
    // After this returns, the loop makes no more port calls until the count is back at 0.
    changed_.wait(lock, [this] { return !inPortCalls_; });
}

void TSIOThread::resume()
{
    {
        std::lock_guard lock(mutex_);
        // The count stops at 0, so an extra resume has no effect; after two pauses, one resume
        // leaves the count at 1 and the loop still paused.
        if (pauseCount_ > 0)
            --pauseCount_;
    }
    changed_.notify_all();
}

bool TSIOThread::paused() const
{
    std::lock_guard lock(mutex_);
    return pauseCount_ > 0;
}

void TSIOThread::terminate()
{
    std::shared_ptr<HandOver> waiting;
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
        waiting = current_;
    }
    changed_.notify_all();
    // A pending hand-over is cancelled so the reader stops waiting for a UI task that may never
    // run; a task that has not run yet then skips the callback.
    if (waiting) {
        {
            std::lock_guard lock(waiting->mutex);
            waiting->cancelled = true;
        }
        waiting->ran.notify_all();
    }
}

bool TSIOThread::loopEnded() const
{
    std::lock_guard lock(mutex_);
    return loopEnded_;
}

std::optional<ECommError> TSIOThread::loopFailure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

bool TSIOThread::waitForLoopEnd(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    // Returns true at once if the loop has already ended.
    return changed_.wait_for(lock, limit, [this] { return loopEnded_; });
}

std::uint64_t TSIOThread::pollCycles() const
{
    std::lock_guard lock(mutex_);
    return cycles_;
}

std::optional<bool> TSIOThread::priorityRaised() const
{
    const int state = priorityState_.load();
    // -1 means the thread has not tried yet, 1 means the priority was raised and 0 means it
    // failed.
    if (state < 0)
        return std::nullopt;
    return state == 1;
}

// Two steps above the process's own priority, so a busy UI does not delay the
// keyer's bytes. Lowering the nice value needs a privilege (or a nice limit)
// most users lack; the thread then simply runs at the normal priority.
void TSIOThread::raisePriority()
{
    const auto self = static_cast<id_t>(::gettid());
    // getpriority can return -1 as a valid nice value, so only errno tells an error apart; with
    // now = 0 the thread asks for -2.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0 && ::setpriority(PRIO_PROCESS, self, now - 2) == 0) {
        priorityState_ = 1;
        return;
    }
    // errno from whichever of the two calls failed.
    priorityError_ = errno;
    priorityState_ = 0;
}

void TSIOThread::handOver(const char* data, std::size_t count)
{
    auto handOver = std::make_shared<HandOver>();
    // Copied, because run reuses its buffer for the next read.
    handOver->bytes.assign(data, data + count);
    {
        std::lock_guard lock(mutex_);
        if (terminated_)
            return;
        // Published so that terminate can cancel this batch.
        current_ = handOver;
    }
    post_([handOver, callback = onReceive_] {
        {
            std::lock_guard lock(handOver->mutex);
            if (handOver->cancelled)
                return;
        }
        if (callback)
            callback(handOver->bytes.data(), static_cast<int>(handOver->bytes.size()));
        {
            std::lock_guard lock(handOver->mutex);
            handOver->done = true;
        }
        handOver->ran.notify_all();
    });
    {
        // The reader blocks until the UI has taken the batch, so batches arrive in order and the
        // next read waits for the UI.
        std::unique_lock lock(handOver->mutex);
        handOver->ran.wait(lock, [&] { return handOver->done || handOver->cancelled; });
    }
    std::lock_guard lock(mutex_);
    current_.reset();
}

void TSIOThread::run()
{
    raisePriority();
    std::vector<char> buffer(receiveBufferSize);
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // A held pause or a terminate keeps the loop away from the port.
            changed_.wait(lock, [this] { return terminated_ || pauseCount_ == 0; });
            if (terminated_)
                break;
            // Tells pause that a port call is under way; pause waits until this is false.
            inPortCalls_ = true;
        }
        std::size_t got = 0;
        try {
            // Reads only the bytes that are waiting, at most one buffer's worth: with 5000
            // waiting, 4096 are read now and 904 on the next cycle.
            const std::size_t waiting = port_.bytesWaiting();
            if (waiting > 0)
                got = port_.readBytes(buffer.data(), std::min(waiting, receiveBufferSize));
        } catch (const ECommError& e) {
            // The device went away or failed: the loop ends here rather than
            // asking a dead device ten times a second. Sending reports it.
            std::lock_guard lock(mutex_);
            inPortCalls_ = false;
            failure_ = e;
            break;
        }
        {
            std::lock_guard lock(mutex_);
            inPortCalls_ = false;
            ++cycles_;
        }
        // Wakes a pause that is waiting for the port calls to finish.
        changed_.notify_all();
        if (got > 0)
            handOver(buffer.data(), got);
        std::unique_lock lock(mutex_);
        // Serves as a poll sleep that a terminate can cut short.
        if (changed_.wait_for(lock, pollInterval_, [this] { return terminated_; }))
            break;
    }
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        inPortCalls_ = false;
        loopEnded_ = true;
        // The loop counts as lost only when it failed while nobody had asked it to end.
        lost = failure_.has_value() && !terminated_;
    }
    changed_.notify_all();
    if (lost && onLost_ && post_)
        post_(onLost_);
}

} // namespace zpt
