#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "keyer/CommPort.h"

namespace zpt {

class Prompts;

// Bytes that came from the keyer in one poll cycle, run on the UI thread.
using ReceiveCallback = std::function<void(const char* data, int count)>;
// Queues a function to run on the UI thread and returns at once.
using UiPost = std::function<void(std::function<void()>)>;

// The text shown when a port does not open: the program's words, the device
// and the system's reason on the next line, and for a permission error how a
// Linux user gets access.
std::string openFailureMessage(const ECommError& error, const std::string& portName);

// The serial reader thread: owns the keyer port, offers the write every keyer
// command goes through, and polls the port for what the keyer sends back.
// The UI thread writes and reconfigures; it pauses the thread first, and a
// pause waits until the loop is outside its port calls.
class TSIOThread {
public:
    static constexpr std::size_t receiveBufferSize = 4096;

    // Created paused, with the port closed and set for 57600 bit/s, 8 data
    // bits, 1 stop bit, no parity.
    TSIOThread(const std::string& portName, ReceiveCallback onReceive, UiPost post, Prompts& prompts,
               std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));
    ~TSIOThread();
    TSIOThread(const TSIOThread&) = delete;
    TSIOThread& operator=(const TSIOThread&) = delete;

    // Opens the port, lets the loop run and wakes the keyer with a carriage
    // return. Failures are shown; when the open failed the thread stays paused.
    bool openAndStart();
    void pauseAndClose();
    void reconfigure(const std::string& portName, std::uint32_t baud, std::uint8_t dataBits,
                     StopBits stopBits, Parity parity);
    // Writes one command; false (nothing written) while paused. Port failures throw.
    bool send(const std::string& text);
    bool portIsOpen() const { return port_.isOpen(); }
    const TCommPort& port() const { return port_; }

    // Run on the UI thread (through the post) when the port fails under the
    // loop, so a keyer that went away is noticed without waiting for a command.
    // Set before the loop runs.
    void setLostHandler(std::function<void()> onLost) { onLost_ = std::move(onLost); }

    // Pauses nest; resume undoes one.
    void pause();
    void resume();
    bool paused() const;
    void terminate();

    // The loop has ended: terminated, or the port failed under it.
    bool loopEnded() const;
    // Why the loop ended, when the port failed under it (a device that went away).
    std::optional<ECommError> loopFailure() const;
    // Waits until the loop has ended; false when it still runs after the time given.
    bool waitForLoopEnd(std::chrono::milliseconds limit) const;
    // Poll cycles done so far (for watching that a dead device does not spin).
    std::uint64_t pollCycles() const;
    // Whether the thread got its raised priority, and the system's reason when not.
    std::optional<bool> priorityRaised() const;
    int priorityError() const { return priorityError_.load(); }

private:
    struct HandOver;

    void run();
    void raisePriority();
    void handOver(const char* data, std::size_t count);
    void startLoop();

    TCommPort port_;
    ReceiveCallback onReceive_;
    std::function<void()> onLost_;
    UiPost post_;
    Prompts& prompts_;
    std::chrono::milliseconds pollInterval_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int pauseCount_ = 1;
    bool terminated_ = false;
    bool inPortCalls_ = false;
    bool loopEnded_ = false;
    std::uint64_t cycles_ = 0;
    std::optional<ECommError> failure_;
    std::shared_ptr<HandOver> current_;
    std::atomic<int> priorityState_{-1};
    std::atomic<int> priorityError_{0};

    std::thread thread_;
};

} // namespace zpt
