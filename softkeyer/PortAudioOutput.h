#pragma once

#include <memory>
#include <string>
#include <vector>

#include "softkeyer/AudioOutput.h"

namespace zpt::softkeyer {

// The sound card through PortAudio, on whatever the system offers (ALSA, or
// PulseAudio and PipeWire through their ALSA plug-ins), asked for in short
// periods behind a buffer long enough to survive a loaded machine.
class PortAudioOutput final : public AudioOutput {
public:
    static constexpr unsigned long period = 256;   // 5.3 ms at 48 kHz
    // The trainer sends no live keying, so what is queued ahead of the card
    // can be long: long enough to outlast the worst wait for the processor
    // on a busy machine (some 60 ms with two cores under a parallel build).
    static constexpr double bufferSeconds = 0.15;

    // Null when there is no output device to play on. A device is named as
    // outputDevices() names it; an empty name, or one no longer there, is the
    // system's default device.
    static std::unique_ptr<PortAudioOutput> open(const std::string& device = {});
    // The names of the devices that can play, for the user to choose one (a
    // rig's USB sound card, say); empty without PortAudio.
    static std::vector<std::string> outputDevices();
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
