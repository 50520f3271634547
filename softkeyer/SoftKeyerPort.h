#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/VirtualPort.h"
#include "softkeyer/AudioOutput.h"

namespace zpt::softkeyer {

class SoftKeyer;

// The software keyer behind a pseudo-terminal: the trainer opens the slave side
// exactly as it opens a serial device, and every byte it writes there reaches
// the keyer. The line settings the trainer makes (9600 8N1) are simply taken.
class SoftKeyerPort final : public VirtualPort {
public:
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

    SoftKeyerPort(SoftKeyer& keyer, OutputFactory makeOutput);
    ~SoftKeyerPort() override;
    SoftKeyerPort(const SoftKeyerPort&) = delete;
    SoftKeyerPort& operator=(const SoftKeyerPort&) = delete;

    std::string name() const override { return "SoftKeyer"; }
    std::string open() override;
    void close() override;

private:
    void serve();

    SoftKeyer& keyer_;
    OutputFactory makeOutput_;
    std::mutex mutex_;
    std::unique_ptr<AudioOutput> output_;
    int master_ = -1;
    int heldSlave_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string slavePath_;
    std::thread thread_;
};

} // namespace zpt::softkeyer
