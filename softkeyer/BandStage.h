#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "softkeyer/BandConditions.h"
#include "softkeyer/BandRandom.h"
#include "softkeyer/Fading.h"
#include "softkeyer/LookAheadGain.h"
#include "softkeyer/ReceiverFilter.h"
#include "softkeyer/Transmission.h"

namespace zpt::softkeyer {

// One transmission as the band stage hears it; station tells whose signal it
// is, so each station keeps its own path through the ionosphere, however many
// sound at once.
struct BandVoice {
    std::int64_t start = 0;
    const Transmission* transmission = nullptr;
    std::uint32_t station = 0;
};

// What the band has produced so far, for tests and the command line.
struct BandCounts {
    int staticBursts = 0;
    int interferers = 0;
};

// A station near the operator's frequency with what it sends over and over:
// a CQ, or the two overs of its QSOs while it works a pileup of its own.
struct InterferingStation {
    double pitch = 0;
    std::vector<std::unique_ptr<Transmission>> messages;
    std::int64_t pause = 0;
};

// The receiver between the callers and the ear. Each caller comes through its
// own fading path; band noise, static and interfering stations join them; an
// AGC takes its level from everything a receiver's wide front end passes, and
// only then the narrow filter, centred on the side-tone pitch, selects what
// is heard. While the user keys, the receiver is muted, as a transceiver
// mutes it: between the elements with full break-in, until the message is
// over without it. Noise, static and interference sound only while a session
// runs, and fade in and out over half a second.
//
// Everything the audio thread does is sample by sample from state of fixed
// size: the same seed gives the same sound whatever the block sizes, and
// rendering allocates nothing. Filters are designed by tune() on the caller's
// thread and handed over whole by install().
class BandStage {
public:
    static constexpr double gateSeconds = 0.5;
    static constexpr double referenceBandHz = 500.0;   // the band the noise level is given in
    static constexpr int defaultCentreHz = 600;
    static constexpr std::size_t maxStations = 16;     // heard at once; the longest silent makes room
    static constexpr std::size_t maxInterferers = 2;
    static constexpr std::size_t chunk = 256;
    static constexpr double muteRampSeconds = 0.003;
    // The band comes back this long after a message: short enough that a caller
    // answering 0.1 s after the CQ is heard from its first element.
    static constexpr double semiBreakInSeconds = 0.08;

    // What the receiver is set to, with all that is designed for it.
    struct Tuning {
        BandConditions conditions;
        int pitch = defaultCentreHz;
        double centre = defaultCentreHz;
        FilterDesign selectivity;
        std::vector<InterferingStation> interfering;
    };

    // How long before its first rise a side tone must be handed to render().
    static constexpr std::int64_t muteLead(int rate) { return static_cast<std::int64_t>(muteRampSeconds * rate) + 1; }

    explicit BandStage(std::uint64_t seed, int rate = 48000);
    ~BandStage();
    BandStage(const BandStage&) = delete;
    BandStage& operator=(const BandStage&) = delete;

    // The receiver for these conditions and this side-tone pitch, designed on
    // the calling thread (tune() reads only the seed and the rate, which never
    // change, so any thread may call it while another renders); install() puts
    // it in place on the rendering thread, cheaply, and gives back the one it
    // replaces whole, for the thread that made it to free.
    std::unique_ptr<Tuning> tune(const BandConditions& conditions, int pitchHz) const;
    std::unique_ptr<Tuning> install(std::unique_ptr<Tuning> tuning);
    // Both in one, where one thread does everything.
    void setConditions(const BandConditions& conditions);
    void setCentre(int pitchHz);

    const BandConditions& conditions() const;
    bool on() const { return conditions().on(); }
    int pitch() const;
    // The amplitude of a caller at the top level: noise, static, interference
    // and the AGC's threshold are placed relative to it.
    void setTopAmplitude(double amplitude) { top_ = amplitude; }
    void setSessionRunning(bool running);

    // Renders [from, from + count) of the band and adds it into out, where the
    // user's own side tone (own) already is.
    void render(std::int64_t from, const std::vector<BandVoice>& voices, const std::vector<BandVoice>& own, float* out,
                std::size_t count);

    BandCounts counts() const { return counts_; }
    // The filter's centre: the side tone's pitch, or higher where the band is
    // too wide to have the pitch in its middle.
    double centreHz() const;
    double filterGainDb(double hz) const;
    const FilterDesign& filter() const;

private:
    struct Channel {
        bool used = false;
        std::uint32_t id = 0;
        std::int64_t heard = 0;
        std::uint64_t generation = 0;
        std::optional<Fading> slow;
        std::optional<Fading> flutter;
    };
    struct Interferer {
        bool on = false;
        std::size_t station = 0;
        std::size_t message = 0;
        std::int64_t start = 0;   // of the current message
        std::int64_t until = 0;   // no message starts after this
        std::int64_t end = 0;     // the last message's end
        float level = 0;
        Fading path;
    };

    void renderChunk(std::int64_t from, const std::vector<BandVoice>& voices, const std::vector<BandVoice>& own,
                     float* out, std::size_t count);
    Channel& channel(std::uint32_t id, std::int64_t now);
    void addStatic(std::int64_t from, float* band, std::size_t count);
    void addInterference(std::int64_t from, float* band, std::size_t count);
    void fillMute(std::int64_t from, const std::vector<BandVoice>& own, std::size_t count);
    void resetBand();

    int rate_;
    std::uint64_t seed_;
    std::unique_ptr<Tuning> tuning_;
    std::uint64_t generation_ = 0;
    double top_ = 0.9;
    bool running_ = false;
    float gate_ = 0.0f;
    BandCounts counts_;

    std::array<Channel, maxStations> channels_{};

    BandRandom noiseRandom_;
    BandRandom staticRandom_;
    BandRandom interferenceRandom_;
    std::int64_t nextCrash_ = -1;
    std::int64_t crashEnd_ = -1;
    std::int64_t nextClick_ = -1;
    double clickEnvelope_ = 0.0;
    double clickDecay_;

    std::int64_t nextInterferer_ = -1;
    std::array<Interferer, maxInterferers> interferers_{};

    FilterDesign roofing_;
    FilterState roofingState_;
    FilterState selectivityState_;
    LookAheadGain agc_;
    LookAheadGain limiter_;
    float mute_ = 0.0f;
    std::int64_t heldUntil_ = 0;   // semi break-in: the band stays muted until then

    std::array<float, chunk> air_{};
    std::array<float, chunk> band_{};
    std::array<float, chunk> inPhase_{};
    std::array<float, chunk> quadrature_{};
    std::array<float, chunk> muteTarget_{};
    std::array<float, chunk> gainRe_{};
    std::array<float, chunk> gainIm_{};
    std::array<float, chunk> level_{};
    std::array<float, chunk> controlled_{};
};

} // namespace zpt::softkeyer
