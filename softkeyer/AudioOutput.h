#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zpt::softkeyer {

class SoftKeyer;

// Where the keyer's samples go. An output pulls them from the keyer at its own
// pace, which is the keyer's clock.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void start(SoftKeyer& keyer) = 0;
    virtual void stop() = 0;
};

inline constexpr const char* noSoundDeviceNotice = "No sound device found - the software keyer is silent";

// The sound card when there is one; otherwise a silent output that keeps the
// same time, after telling notice so.
std::unique_ptr<AudioOutput> openSoundOutput(const std::function<void(const std::string&)>& notice);

} // namespace zpt::softkeyer
