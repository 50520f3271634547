#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/Random.h"
#include "morse/CalibrationTone.h"
#include "softkeyer/BandStage.h"
#include "softkeyer/CommandInterpreter.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/Transmission.h"

namespace zpt::softkeyer {

// Something the keyer is to sound.
struct Sounding {
    std::string text;
    int pitch = 600;
    int wpm = 20;
    int level = 128;
    bool fromCaller = false;
    bool atLimit = false;   // the calibration message: sounds at the limit just set
    // A pileup caller's call: its slot 1..8 (0 for everything else) and its
    // pause, counted from the end of what the keyer had to sound before it.
    int slot = 0;
    int delayMs = 0;
};

// A transmission as it was placed on the keyer's time line, in samples since the
// keyer started; down and up are the first key-down and the last key-up.
struct SoundingEvent {
    std::string text;
    int pitch = 0;
    int wpm = 0;
    int level = 0;
    std::int64_t down = 0;
    std::int64_t up = 0;
    int slot = 0;   // the pileup caller's slot; 0 for the side tone and the current caller
    double startMs() const { return static_cast<double>(down) * 1000.0 / sampleRate; }
    double endMs() const { return static_cast<double>(up) * 1000.0 / sampleRate; }
};

// The software keyer: takes the command bytes at any time, answers as the
// current caller would, and sounds one transmission after another. Time is the
// count of samples rendered, so whatever drives render() - a sound card, a
// paced silent clock or a file - sets the pace.
class SoftKeyer {
public:
    static constexpr double fullScale = 0.9;   // headroom below clipping
    static constexpr int callerDelayMinMs = 150;
    static constexpr int callerDelayMaxMs = 400;

    // bandSeed makes the band's noise, fading and static repeatable.
    SoftKeyer(KeyerState& state, Random& random, std::uint64_t bandSeed = 1);

    // Called on the feeding thread for every transmission placed.
    void onSounding(std::function<void(const SoundingEvent&)> sink);
    // Called once when the levels could not be stored.
    void onNotice(std::function<void(const std::string&)> sink);

    // Safe to call from one thread while another renders.
    void feed(std::string_view bytes);
    // Fills out with the next count samples and moves the keyer's time on.
    void render(float* out, std::size_t count);

    std::int64_t position() const { return position_.load(); }
    // The sample at which everything placed so far has been sounded.
    std::int64_t busyUntil() const;
    bool idle() const { return position() >= busyUntil(); }

    // The band the callers are heard through; Off sounds them clean. Taken at
    // the next rendered sample.
    void setBandConditions(const BandConditions& conditions);
    // Band noise, static and interference sound only while a session runs.
    void setSessionRunning(bool running);
    BandCounts bandCounts() const;

    // What the keyer answers to one command, and what it changes; nothing to
    // sound for the commands that only set something.
    std::optional<Sounding> respond(const KeyerFrame& frame);

private:
    void place(const Sounding& sounding);
    // What a level command asks of the time line (morse/CalibrationTone.h).
    void dropWaiting();
    void silencePileup();

    KeyerState& state_;
    Random& random_;
    std::function<void(const SoundingEvent&)> soundingSink_;
    std::function<void(const std::string&)> noticeSink_;
    bool toldSaveFailure_ = false;
    morse::CalibrationTone calibrationTone_;

    std::mutex feedMutex_;          // interpreter, state, random
    CommandInterpreter interpreter_;

    mutable std::mutex queueMutex_; // the time line, shared with render()
    struct Placed {
        std::int64_t start;
        std::shared_ptr<const Transmission> transmission;
        std::optional<std::uint32_t> station;   // whose signal; none for the side tone
        int slot = 0;
    };
    BandStage band_;
    std::vector<BandVoice> voices_;
    std::vector<BandVoice> own_;   // the user's side tone, which mutes the band
    std::deque<Placed> queue_;
    std::int64_t lastEnd_ = 0;
    std::int64_t lastUp_ = 0;
    // The same for the one-after-another line alone: pileup calls sound over
    // each other and start from the end of that line.
    std::int64_t lineEnd_ = 0;
    std::int64_t lineUp_ = 0;
    std::atomic<std::int64_t> position_{0};
};

} // namespace zpt::softkeyer
