#pragma once

#include <memory>

#include "softkeyer/AudioOutput.h"

namespace zpt::softkeyer {

// The sound card through PortAudio, on whatever the system offers (ALSA, or
// PulseAudio and PipeWire through their ALSA plug-ins), with short periods so a
// command sounds within a few milliseconds.
class PortAudioOutput final : public AudioOutput {
public:
    static constexpr unsigned long period = 256;   // 5.3 ms at 48 kHz

    // Null when there is no output device to play on.
    static std::unique_ptr<PortAudioOutput> open();
    ~PortAudioOutput() override;

    void start(SoftKeyer& keyer) override;
    void stop() override;

    // The sound card's request for the next frames, on its own thread.
    void fill(float* output, unsigned long frames);

private:
    PortAudioOutput() = default;

    void* stream_ = nullptr;
    std::unique_ptr<AudioOutput> fallback_;   // keeps the time if the stream will not start
    SoftKeyer* keyer_ = nullptr;
    bool initialised_ = false;
    bool running_ = false;
};

} // namespace zpt::softkeyer
