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
#include <unordered_map>
#include <vector>

#include "core/Random.h"
#include "morse/CalibrationTone.h"
#include "softkeyer/BandStage.h"
#include "softkeyer/CommandInterpreter.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/SpscRing.h"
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
//
// Two threads share it: the feeding side (feed(), setBandConditions(),
// setSessionRunning(), busyUntil(); any threads, one at a time) and the one
// that renders. The feeding side decides everything - where each transmission
// goes on the time line, which ones a level command or the end of a pileup
// drops, the receiver's tuning - and sends it to the renderer through a ring
// of fixed size. The renderer takes what has come at the start of each block
// and hands back whatever it is done with through a second ring, so it never
// waits for a lock, allocates or frees: the feeding side owns every
// transmission and tuning and frees them the next time it runs.
class SoftKeyer {
public:
    static constexpr double fullScale = 0.9;   // headroom below clipping
    static constexpr int callerDelayMinMs = 150;
    static constexpr int callerDelayMaxMs = 400;
    // Messages in flight either way between the two sides; a feeding side that
    // runs ahead keeps the rest until there is room.
    static constexpr std::size_t ringCapacity = 1024;

    // bandSeed makes the band's noise, fading and static repeatable.
    SoftKeyer(KeyerState& state, Random& random, std::uint64_t bandSeed = 1);
    ~SoftKeyer();
    SoftKeyer(const SoftKeyer&) = delete;
    SoftKeyer& operator=(const SoftKeyer&) = delete;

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
    // the next rendered block.
    void setBandConditions(const BandConditions& conditions);
    // Band noise, static and interference sound only while a session runs.
    void setSessionRunning(bool running);
    BandCounts bandCounts() const;

    // What the keyer answers to one command, and what it changes; nothing to
    // sound for the commands that only set something.
    std::optional<Sounding> respond(const KeyerFrame& frame);

private:
    // A transmission on the time line.
    struct Placed {
        std::int64_t start = 0;
        const Transmission* transmission = nullptr;
        std::optional<std::uint32_t> station;   // whose signal; none for the side tone
        int slot = 0;
        bool dropped = false;   // silent, waiting to be handed back
        // Its extent, kept here: the feeding side plans with it after the
        // renderer may have handed the transmission back to be freed.
        std::int64_t length = 0;
        std::int64_t lastUp = 0;
        std::int64_t end() const { return start + length; }
        std::int64_t up() const { return start + lastUp; }
    };
    // What the feeding side tells the renderer.
    struct Command {
        enum class Kind : std::uint8_t { place, dropWaiting, silencePileup, install, session, topAmplitude };
        Kind kind = Kind::place;
        Placed placed;                           // place
        std::int64_t from = 0;                   // the drops: what starts here or later goes
        BandStage::Tuning* tuning = nullptr;     // install
        bool running = false;                    // session
        double amplitude = 0;                    // topAmplitude

        static Command placing(const Placed& placed) { Command c; c.placed = placed; return c; }
        static Command dropping(Kind kind, std::int64_t from) { Command c; c.kind = kind; c.from = from; return c; }
        static Command installing(BandStage::Tuning* tuning) { Command c; c.kind = Kind::install; c.tuning = tuning; return c; }
        static Command session(bool on) { Command c; c.kind = Kind::session; c.running = on; return c; }
        static Command top(double amplitude) { Command c; c.kind = Kind::topAmplitude; c.amplitude = amplitude; return c; }
    };
    // What the renderer is done with, for the feeding side to free.
    struct Spent {
        const Transmission* transmission = nullptr;
        BandStage::Tuning* tuning = nullptr;
    };

    void place(const Sounding& sounding);
    // What a level command asks of the time line (morse/CalibrationTone.h).
    void dropWaiting();
    void silencePileup();

    // The feeding side, under handMutex_.
    std::int64_t now() const { return horizon_.load(); }
    void send(const Command& command);
    void settle() const;   // sends what waited for room, frees what came back
    std::int64_t catchUp();   // settles, forgets what has sounded, gives the time

    // The rendering side.
    void takeCommands(std::int64_t from);
    void handBack(std::int64_t from);

    KeyerState& state_;
    Random& random_;
    std::function<void(const SoundingEvent&)> soundingSink_;
    std::function<void(const std::string&)> noticeSink_;
    bool toldSaveFailure_ = false;
    morse::CalibrationTone calibrationTone_;

    std::mutex feedMutex_;          // interpreter, state, random, sinks
    CommandInterpreter interpreter_;

    // The feeding side's half of the hand-over. Never taken by the renderer;
    // after feedMutex_ where both are held.
    mutable std::mutex handMutex_;
    mutable std::unordered_map<const Transmission*, std::unique_ptr<const Transmission>> owned_;
    mutable std::deque<Command> backlog_;   // what found the ring full, in order
    std::vector<Placed> planned_;           // what is placed and not yet over
    BandConditions conditions_;             // the receiver as last tuned
    int pitch_ = BandStage::defaultCentreHz;
    std::int64_t lastEnd_ = 0;
    std::int64_t lastUp_ = 0;
    // The same for the one-after-another line alone: pileup calls sound over
    // each other and start from the end of that line.
    std::int64_t lineEnd_ = 0;
    std::int64_t lineUp_ = 0;

    mutable SpscRing<Command> commands_{ringCapacity};
    mutable SpscRing<Spent> spent_{ringCapacity};

    // The renderer's own.
    BandStage band_;
    std::vector<Placed> sounding_;   // in order of start; room for ringCapacity
    std::vector<BandVoice> voices_;
    std::vector<BandVoice> own_;     // the user's side tone, which mutes the band

    std::atomic<std::int64_t> position_{0};
    // The end of the block being rendered: the feeding side places nothing
    // before it, as that block may already be sounding.
    std::atomic<std::int64_t> horizon_{0};
    std::atomic<int> staticBursts_{0};
    std::atomic<int> interferers_{0};
};

} // namespace zpt::softkeyer
