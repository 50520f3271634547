#include "softkeyer/BandStage.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include <liquid/liquid.h>

#include "softkeyer/MorseTiming.h"

namespace zpt::softkeyer {
namespace {

constexpr double filterStopbandDb = 60.0;
// A band wider than twice the side tone cannot be centred on it: it then starts
// here, as a receiver's wide filter passes from the low audio frequencies up.
constexpr double lowestPassedHz = 200.0;
constexpr float agcBandwidth = 0.003f;    // about 7 ms to follow a crash
constexpr double agcKnee = 0.8;           // of the top amplitude, as RMS
constexpr float limitFrom = 0.8f;         // the soft limit's knee and ceiling, of full scale
constexpr float limitTo = 0.95f;
constexpr double clickSeconds = 0.002;    // each static click dies away in about this long
constexpr double crashClicksPerSecond = 150.0;

double logUniform(BandRandom& r, double lo, double hi) { return lo * std::pow(hi / lo, r.uniform()); }

float softLimit(float x)
{
    const float m = std::abs(x);
    if (m <= limitFrom)
        return x;
    const float over = limitFrom + (limitTo - limitFrom) * std::tanh((m - limitFrom) / (limitTo - limitFrom));
    return x < 0 ? -over : over;
}

} // namespace

struct BandStage::Liquid {
    firfilt_rrrf filter = nullptr;
    agc_rrrf agc = nullptr;
    ~Liquid()
    {
        if (filter)
            firfilt_rrrf_destroy(filter);
        if (agc)
            agc_rrrf_destroy(agc);
    }
};

BandStage::BandStage(std::uint64_t seed, int rate)
    : rate_(rate), seed_(seed), random_(seed), liquid_(std::make_unique<Liquid>()),
      clickDecay_(std::exp(-1.0 / (clickSeconds * rate)))
{
    liquid_->agc = agc_rrrf_create();
    agc_rrrf_set_bandwidth(liquid_->agc, agcBandwidth);
    agc_rrrf_set_gain(liquid_->agc, 1.0f);
    agc_rrrf_set_signal_level(liquid_->agc, 1e-6f);
    design();
}

BandStage::~BandStage() = default;

void BandStage::setConditions(const BandConditions& conditions)
{
    const BandConditions c = withinRanges(conditions);
    if (c == conditions_)
        return;
    const bool redesign = c.bandwidthHz != conditions_.bandwidthHz;
    conditions_ = c;
    // Each station's fading follows the new depth and share from its next transmission on.
    stations_.clear();
    nextCrash_ = nextClick_ = nextInterferer_ = -1;
    if (redesign)
        design();
}

void BandStage::setTopAmplitude(double amplitude) { top_ = amplitude; }

void BandStage::setCentre(int pitchHz)
{
    if (pitchHz == centre_)
        return;
    centre_ = pitchHz;
    design();
}

void BandStage::design()
{
    // A low-pass prototype of half the bandwidth, shifted up to the centre. The
    // transition is as wide as the band, so at twice the bandwidth from the
    // centre the stop band has long begun.
    const double bandwidth = conditions_.bandwidthHz;
    const double df = 2.0 * bandwidth / rate_;
    unsigned n = estimate_req_filter_len(static_cast<float>(df), static_cast<float>(filterStopbandDb));
    n |= 1u;
    std::vector<float> prototype(n);
    liquid_firdes_kaiser(n, static_cast<float>(bandwidth / 2.0 / rate_), static_cast<float>(filterStopbandDb), 0.0f,
                         prototype.data());
    taps_.assign(n, 0.0f);
    const double omega = 2.0 * std::numbers::pi * centreHz() / rate_;
    const double middle = (n - 1) / 2.0;
    for (unsigned k = 0; k < n; ++k)
        taps_[k] = static_cast<float>(2.0 * prototype[k] * std::cos(omega * (k - middle)));
    // A caller on the centre passes at its own level.
    const double gain = std::pow(10.0, filterGainDb(centreHz()) / 20.0);
    for (float& t : taps_)
        t = static_cast<float>(t / gain);
    if (liquid_->filter)
        firfilt_rrrf_destroy(liquid_->filter);
    liquid_->filter = firfilt_rrrf_create(taps_.data(), static_cast<unsigned>(taps_.size()));
}

double BandStage::centreHz() const
{
    return std::max<double>(centre_, conditions_.bandwidthHz / 2.0 + lowestPassedHz);
}

double BandStage::filterGainDb(double hz) const
{
    std::complex<double> sum = 0.0;
    const double omega = 2.0 * std::numbers::pi * hz / rate_;
    for (std::size_t k = 0; k < taps_.size(); ++k)
        sum += static_cast<double>(taps_[k]) * std::polar(1.0, -omega * static_cast<double>(k));
    return 20.0 * std::log10(std::max(std::abs(sum), 1e-300));
}

BandStage::Station& BandStage::station(std::uint32_t id, std::int64_t now)
{
    auto found = stations_.find(id);
    if (found == stations_.end()) {
        // Drawn from the station itself, so a station fades the same way
        // whichever others came before it.
        BandRandom draw(seed_ ^ (0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(id) + 1)));
        Station s;
        if (conditions_.fading && conditions_.fadingDepth > 0)
            s.slow.emplace(draw.uniform(0.1, 0.6), conditions_.fadingDepth / 100.0, draw.next(), rate_);
        if (draw.uniform() * 100.0 < conditions_.flutterShare)
            s.flutter.emplace(draw.uniform(3.0, 30.0), 0.7, draw.next(), rate_);
        found = stations_.emplace(id, std::move(s)).first;
    }
    found->second.heard = now;
    return found->second;
}

void BandStage::render(std::int64_t from, const std::vector<BandVoice>& voices, float* out, std::size_t count)
{
    voice_.resize(count);
    air_.assign(count, 0.0f);
    const std::int64_t to = from + static_cast<std::int64_t>(count);

    for (const BandVoice& v : voices) {
        std::fill(voice_.begin(), voice_.end(), 0.0f);
        v.transmission->addInto(from - v.start, voice_.data(), count);
        Station& s = station(v.station, to);
        if (s.slow)
            s.slow->apply(voice_.data(), count);
        if (s.flutter)
            s.flutter->apply(voice_.data(), count);
        for (std::size_t i = 0; i < count; ++i)
            air_[i] += voice_[i];
    }
    std::erase_if(stations_, [to, this](const auto& entry) { return to - entry.second.heard > 120LL * rate_; });

    // The band itself: noise, static and interference, heard only while a session runs.
    const float gateStep = static_cast<float>(1.0 / (gateSeconds * rate_));
    if (running_ || gate_ > 0.0f) {
        std::fill(voice_.begin(), voice_.end(), 0.0f);
        addStatic(from, voice_.data(), count);
        addInterference(from, voice_.data(), count);
        if (conditions_.noiseDb > BandConditions::quietestNoiseDb) {
            // White noise whose share in the reference band has the set level.
            const double sigma = std::pow(10.0, conditions_.noiseDb / 20.0) * top_ *
                                 std::sqrt(rate_ / 2.0 / referenceBandHz);
            for (std::size_t i = 0; i < count; ++i)
                voice_[i] += static_cast<float>(sigma * random_.normal());
        }
        for (std::size_t i = 0; i < count; ++i) {
            gate_ = running_ ? std::min(1.0f, gate_ + gateStep) : std::max(0.0f, gate_ - gateStep);
            air_[i] += gate_ * voice_[i];
        }
    }
    if (!running_ && gate_ == 0.0f) {
        interferer_.reset();
        clickEnvelope_ = 0.0;
        nextCrash_ = nextClick_ = nextInterferer_ = -1;
        crashEnd_ = -1;
    }
    receive(air_.data(), out, count);
}

void BandStage::addStatic(std::int64_t from, float* air, std::size_t count)
{
    if (conditions_.staticPerMinute <= 0) {
        clickEnvelope_ = 0.0;
        return;
    }
    const double crashesPerSecond = conditions_.staticPerMinute / 60.0;
    const double clicksPerSecond = conditions_.staticPerMinute / 2.0;
    auto after = [this](std::int64_t t, double perSecond) {
        return t + static_cast<std::int64_t>(random_.exponentialSeconds(perSecond) * rate_) + 1;
    };
    if (nextCrash_ < 0) {
        nextCrash_ = after(from, crashesPerSecond);
        nextClick_ = after(from, clicksPerSecond);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t t = from + static_cast<std::int64_t>(i);
        if (t >= nextCrash_) {
            // A burst of crashes, up to a second long.
            // Bursts come at their rate whatever their lengths: one may start inside another.
            crashEnd_ = std::max(crashEnd_, t + static_cast<std::int64_t>(random_.uniform(0.2, 1.0) * rate_));
            nextCrash_ = after(t, crashesPerSecond);
            nextClick_ = t;
            ++counts_.staticBursts;
        }
        if (t >= nextClick_) {
            const bool crash = t < crashEnd_;
            clickEnvelope_ += top_ * (crash ? logUniform(random_, 1.0, 20.0) : logUniform(random_, 0.05, 2.0));
            nextClick_ = after(t, crash ? crashClicksPerSecond : clicksPerSecond);
        }
        if (clickEnvelope_ > 1e-6) {
            air[i] += static_cast<float>(clickEnvelope_ * random_.normal());
            clickEnvelope_ *= clickDecay_;
        }
    }
}

void BandStage::addInterference(std::int64_t from, float* air, std::size_t count)
{
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    if (conditions_.interferencePerHour <= 0)
        return;
    const double perSecond = conditions_.interferencePerHour / 3600.0;
    if (nextInterferer_ < 0)
        nextInterferer_ = from + static_cast<std::int64_t>(random_.exponentialSeconds(perSecond) * rate_);
    if (interferer_ && interferer_->start + interferer_->transmission->length() <= from)
        interferer_.reset();
    if (!interferer_ && nextInterferer_ < to) {
        // A station nearby calling CQ or asking whether the frequency is in
        // use, fast, a few hundred hertz off.
        const char* text = random_.uniform() < 0.5 ? "CQ" : "QRL?";
        const int wpm = random_.uniformInt(30, 49);
        const int offset = random_.uniformInt(200, 500) * (random_.uniform() < 0.5 ? -1 : 1);
        const double pitch = std::max(100, centre_ + offset);
        const std::int64_t edge = 5 * rate_ / 1000;
        auto transmission = std::make_unique<Transmission>(planKeying(text, wpm, rate_), pitch,
                                                           top_ * random_.uniform(0.15, 0.8), edge, rate_);
        const std::int64_t start = std::max(from, nextInterferer_);
        interferer_.emplace(Interferer{start, std::move(transmission),
                                       Fading(random_.uniform(0.1, 0.6), 1.0, random_.next(), rate_)});
        ++counts_.interferers;
        // Counted from when it was due, so a station that had to wait for the
        // one before it does not slow the rate.
        nextInterferer_ = std::max(nextInterferer_, from) +
                          static_cast<std::int64_t>(random_.exponentialSeconds(perSecond) * rate_);
    }
    if (interferer_) {
        scratch_.assign(count, 0.0f);
        interferer_->transmission->addInto(from - interferer_->start, scratch_.data(), count);
        interferer_->fading.apply(scratch_.data(), count);
        for (std::size_t i = 0; i < count; ++i)
            air[i] += scratch_[i];
    }
}

void BandStage::receive(float* air, float* out, std::size_t count)
{
    firfilt_rrrf_execute_block(liquid_->filter, air, static_cast<unsigned>(count), air);
    // The AGC works on the level relative to its knee and never raises the
    // gain above one: callers keep their levels, crashes are held down.
    const float knee = static_cast<float>(agcKnee * top_);
    const float inverseKnee = knee > 0.0f ? 1.0f / knee : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        float y = 0.0f;
        agc_rrrf_execute(liquid_->agc, air[i] * inverseKnee, &y);
        if (agc_rrrf_get_gain(liquid_->agc) > 1.0f)
            agc_rrrf_set_gain(liquid_->agc, 1.0f);
        out[i] += softLimit(y * knee);
    }
}

} // namespace zpt::softkeyer
