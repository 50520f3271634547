#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "softkeyer/AudioOutput.h"

namespace zpt::softkeyer {

// An output paced by the wall clock instead of a sound card: the keyer's time
// runs exactly as it would with sound, and the samples go to a sink (a WAV file)
// or nowhere (silent).
class PacedOutput final : public AudioOutput {
public:
    using SampleSink = std::function<void(const float*, std::size_t)>;
    static constexpr std::size_t defaultPeriod = 256;

    explicit PacedOutput(SampleSink sink = {}, std::size_t period = defaultPeriod);
    ~PacedOutput() override;

    void start(SoftKeyer& keyer) override;
    void stop() override;

    // Renders whole periods up to the keyer time that belongs to now, counted
    // from begin; the thread started by start() calls it, tests call it with
    // times of their own.
    void begin(SoftKeyer& keyer, std::chrono::steady_clock::time_point origin);
    void pump(std::chrono::steady_clock::time_point now);

private:
    SampleSink sink_;
    std::size_t period_;
    SoftKeyer* keyer_ = nullptr;
    std::chrono::steady_clock::time_point origin_;
    std::int64_t rendered_ = 0;
    std::vector<float> buffer_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    std::thread thread_;
};

} // namespace zpt::softkeyer
