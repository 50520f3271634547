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
// same time. Opens the card every time the keyer starts, and says only the
// first time that there is none: a user connecting again knows it already.
class SoundOutputs {
public:
    using Notice = std::function<void(const std::string&)>;
    using CardOpener = std::function<std::unique_ptr<AudioOutput>()>;

    explicit SoundOutputs(Notice notice);
    SoundOutputs(Notice notice, CardOpener openCard);

    std::unique_ptr<AudioOutput> operator()();

private:
    Notice notice_;
    CardOpener openCard_;
    bool told_ = false;
};

} // namespace zpt::softkeyer
