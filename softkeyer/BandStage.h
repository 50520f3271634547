#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "softkeyer/BandConditions.h"
#include "softkeyer/BandRandom.h"
#include "softkeyer/Fading.h"
#include "softkeyer/Transmission.h"

namespace zpt::softkeyer {

// One caller's transmission as the band stage hears it; station tells whose
// signal it is, so each station keeps its own fading from one over to the next.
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

// The receiver between the callers and the ear: each caller with its own
// fading, band noise, static and now and then an interfering station, through
// a receiver filter centred on the side-tone pitch and an AGC that keeps
// crashes from hurting. Band noise, static and interference sound only while a
// session runs, and fade in and out over half a second.
class BandStage {
public:
    static constexpr double gateSeconds = 0.5;
    static constexpr double referenceBandHz = 500.0;   // the band the noise level is given in
    static constexpr int defaultCentreHz = 600;

    explicit BandStage(std::uint64_t seed, int rate = 48000);
    ~BandStage();
    BandStage(const BandStage&) = delete;
    BandStage& operator=(const BandStage&) = delete;

    void setConditions(const BandConditions& conditions);
    const BandConditions& conditions() const { return conditions_; }
    bool on() const { return conditions_.on(); }
    // The amplitude of a caller at the top level: the noise, static and the
    // AGC's knee are placed relative to it.
    void setTopAmplitude(double amplitude);
    // The receiver is tuned so that the side tone's pitch is the filter's centre.
    void setCentre(int pitchHz);
    void setSessionRunning(bool running) { running_ = running; }

    // Renders [from, from + count) of the band and adds it into out.
    void render(std::int64_t from, const std::vector<BandVoice>& voices, float* out, std::size_t count);

    BandCounts counts() const { return counts_; }
    // The filter's centre: the side tone's pitch, or higher where the band is
    // too wide to have the pitch in its middle.
    double centreHz() const;
    // Taps of the receiver filter; its delay is half of them.
    std::size_t filterLength() const { return taps_.size(); }
    // The filter's gain at a frequency, in dB (for tests and figures).
    double filterGainDb(double hz) const;

private:
    struct Station {
        std::optional<Fading> slow;
        std::optional<Fading> flutter;
        std::int64_t heard = 0;
    };
    struct Interferer {
        std::int64_t start;
        std::unique_ptr<Transmission> transmission;
        Fading fading;
    };
    struct Liquid;

    void design();
    Station& station(std::uint32_t id, std::int64_t now);
    void addStatic(std::int64_t from, float* air, std::size_t count);
    void addInterference(std::int64_t from, float* air, std::size_t count);
    void receive(float* air, float* out, std::size_t count);

    int rate_;
    std::uint64_t seed_;
    BandRandom random_;
    BandConditions conditions_;
    double top_ = 0.9;
    int centre_ = defaultCentreHz;
    bool running_ = false;
    float gate_ = 0.0f;
    BandCounts counts_;

    std::vector<float> taps_;
    std::unique_ptr<Liquid> liquid_;
    std::map<std::uint32_t, Station> stations_;

    std::int64_t nextCrash_ = -1;
    std::int64_t crashEnd_ = -1;
    std::int64_t nextClick_ = -1;
    double clickEnvelope_ = 0.0;
    double clickDecay_;

    std::int64_t nextInterferer_ = -1;
    std::optional<Interferer> interferer_;

    std::vector<float> voice_;
    std::vector<float> air_;
    std::vector<float> scratch_;
};

} // namespace zpt::softkeyer
