#include "softkeyer/BandStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "softkeyer/MorseTiming.h"

namespace zpt::softkeyer {
namespace {

// A band wider than twice the side tone cannot be centred on it: it then starts
// here, as a receiver's wide filter passes from the low audio frequencies up.
constexpr double lowestPassedHz = 200.0;
// The loudest the band is let out, of full scale.
constexpr double ceiling = 0.97;
// The AGC holds what it hears below this share of the top level.
constexpr double agcKnee = 0.8;
constexpr double clickSeconds = 0.002;   // each static click dies away in about this long
constexpr double crashClicksPerSecond = 150.0;
// The AGC of a contest receiver: it pulls down within a few milliseconds,
// holds, then lets go slowly, so a crash or a strong station pumps the band.
constexpr double agcLookAheadSeconds = 0.003;
constexpr double agcHangSeconds = 0.15;
constexpr double agcDecaySeconds = 0.3;
// What rings out of the narrow filter over the ceiling is held under it the
// same way, quickly and briefly.
constexpr double limiterLookAheadSeconds = 0.004;
constexpr double limiterHoldSeconds = 0.02;
constexpr double limiterReleaseSeconds = 0.05;
// Interfering stations lie around the operator's frequency, a normal spread
// of this deviation: most a few hundred hertz off, some at zero beat.
constexpr double interferenceSpreadHz = 200.0;
constexpr std::size_t interferingStations = 12;
constexpr double flutterScattered = 0.7;

double logUniform(BandRandom& r, double lo, double hi) { return lo * std::pow(hi / lo, r.uniform()); }

std::size_t window(double seconds, int rate) { return static_cast<std::size_t>(seconds * rate) + 1; }

std::uint64_t stationSeed(std::uint64_t seed, std::uint64_t id)
{
    return seed ^ (0x9E3779B97F4A7C15ull * (id + 1));
}

std::string callSign(BandRandom& r)
{
    static constexpr const char* prefixes[] = {"K", "W", "N", "AA", "DL", "G", "F", "I", "OH", "SM", "OK", "SP",
                                               "UA", "JA", "VE", "EA", "PA", "ON", "LY", "YU", "HA", "S5", "9A", "OE"};
    std::string call = prefixes[r.uniformInt(0, static_cast<int>(std::size(prefixes)) - 1)];
    call += static_cast<char>('0' + r.uniformInt(0, 9));
    const int letters = r.uniformInt(1, 3);
    for (int i = 0; i < letters; ++i)
        call += static_cast<char>('A' + r.uniformInt(0, 25));
    return call;
}

} // namespace

BandStage::BandStage(std::uint64_t seed, int rate)
    : rate_(rate), seed_(seed), noiseRandom_(seed), staticRandom_(seed ^ 0x5851F42D4C957F2Dull),
      interferenceRandom_(seed ^ 0x14057B7EF767814Full), clickDecay_(std::exp(-1.0 / (clickSeconds * rate))),
      roofing_(roofingFilter(rate)), agc_(window(agcLookAheadSeconds, rate), agcHangSeconds, agcDecaySeconds, rate),
      limiter_(window(limiterLookAheadSeconds, rate), limiterHoldSeconds, limiterReleaseSeconds, rate)
{
    tuning_ = tune(BandConditions{}, defaultCentreHz);
}

BandStage::~BandStage() = default;

std::unique_ptr<BandStage::Tuning> BandStage::tune(const BandConditions& conditions, int pitchHz) const
{
    auto t = std::make_unique<Tuning>();
    t->conditions = withinRanges(conditions);
    t->pitch = pitchHz;
    t->centre = std::max<double>(pitchHz, t->conditions.bandwidthHz / 2.0 + lowestPassedHz);
    // Off sounds the callers clean and needs no filter: a keyer whose band is
    // never turned on neither designs one nor loads the library that does.
    if (t->conditions.on())
        t->selectivity = receiverFilter(t->centre, t->conditions.bandwidthHz, rate_);
    if (t->conditions.interferencePerHour > 0) {
        // The same stations for the same seed, conditions and pitch.
        BandRandom r(seed_ ^ (static_cast<std::uint64_t>(pitchHz) << 32));
        const std::int64_t edge = 5 * rate_ / 1000;
        for (std::size_t s = 0; s < interferingStations; ++s) {
            InterferingStation station;
            const std::string call = callSign(r);
            const int wpm = r.uniformInt(22, 38);
            const double pitch = std::clamp(t->centre + interferenceSpreadHz * r.normal(), 150.0, 3500.0);
            station.pitch = pitch;
            std::vector<std::string> texts;
            if (r.uniform() < 0.5) {
                texts = {"CQ TEST " + call + " " + call};
                station.pause = static_cast<std::int64_t>(r.uniform(1.5, 4.0) * rate_);
            } else {
                const std::string number = std::to_string(r.uniformInt(1, 1999));
                texts = {callSign(r) + " 5NN " + number, "TU " + call + " TEST"};
                station.pause = static_cast<std::int64_t>(r.uniform(0.8, 2.5) * rate_);
            }
            for (const std::string& text : texts)
                station.messages.push_back(std::make_unique<Transmission>(planKeying(text, wpm, rate_), pitch, 1.0, edge, rate_));
            t->interfering.push_back(std::move(station));
        }
    }
    return t;
}

std::unique_ptr<BandStage::Tuning> BandStage::install(std::unique_ptr<Tuning> tuning)
{
    if (!tuning)
        return tuning;
    const bool channelsChange = tuning->conditions != tuning_->conditions;
    // The interfering stations belong to the tuning that goes.
    for (Interferer& i : interferers_)
        i.on = false;
    if (channelsChange) {
        ++generation_;
        nextCrash_ = nextClick_ = nextInterferer_ = -1;
    }
    std::swap(tuning, tuning_);
    return tuning;
}

void BandStage::setConditions(const BandConditions& conditions) { install(tune(conditions, tuning_->pitch)); }

void BandStage::setCentre(int pitchHz)
{
    if (pitchHz != tuning_->pitch)
        install(tune(tuning_->conditions, pitchHz));
}

const BandConditions& BandStage::conditions() const { return tuning_->conditions; }
int BandStage::pitch() const { return tuning_->pitch; }
double BandStage::centreHz() const { return tuning_->centre; }
double BandStage::filterGainDb(double hz) const { return tuning_->selectivity.gainDb(hz); }
const FilterDesign& BandStage::filter() const { return tuning_->selectivity; }

void BandStage::setSessionRunning(bool running)
{
    if (running && !running_ && gate_ == 0.0f)
        resetBand();
    running_ = running;
}

void BandStage::resetBand()
{
    for (Interferer& i : interferers_)
        i.on = false;
    clickEnvelope_ = 0.0;
    nextCrash_ = nextClick_ = nextInterferer_ = -1;
    crashEnd_ = -1;
}

BandStage::Channel& BandStage::channel(std::uint32_t id, std::int64_t now)
{
    Channel* found = nullptr;
    for (Channel& c : channels_)
        if (c.used && c.id == id)
            found = &c;
    if (!found) {
        // The station silent longest makes room; its path is a function of
        // time and its call, so it fades on the same way when heard again.
        found = &*std::min_element(channels_.begin(), channels_.end(), [](const Channel& a, const Channel& b) {
            return a.used != b.used ? !a.used : a.heard < b.heard;
        });
        found->used = true;
        found->id = id;
        found->generation = generation_ - 1;
    }
    if (found->generation != generation_) {
        const BandConditions& c = tuning_->conditions;
        BandRandom draw(stationSeed(seed_, id));
        found->slow.reset();
        found->flutter.reset();
        const std::uint64_t slowSeed = draw.next();
        if (c.fading && c.fadingDepth > 0)
            found->slow.emplace(c.dopplerSpreadHz, c.fadingDepth / 100.0, slowSeed, rate_);
        const double share = draw.uniform() * 100.0;
        const double flutterSpread = draw.uniform(5.0, 30.0);
        if (share < c.flutterShare)
            found->flutter.emplace(flutterSpread, flutterScattered, draw.next(), rate_);
        found->generation = generation_;
    }
    found->heard = now;
    return *found;
}

void BandStage::render(std::int64_t from, const std::vector<BandVoice>& voices, const std::vector<BandVoice>& own,
                       float* out, std::size_t count)
{
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(chunk, count - done);
        renderChunk(from + static_cast<std::int64_t>(done), voices, own, out + done, n);
        done += n;
    }
}

void BandStage::renderChunk(std::int64_t from, const std::vector<BandVoice>& voices, const std::vector<BandVoice>& own,
                            float* out, std::size_t count)
{
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    float* air = air_.data();
    std::fill_n(air, count, 0.0f);

    for (const BandVoice& v : voices) {
        if (v.start >= to || v.start + v.transmission->length() <= from)
            continue;
        std::fill_n(inPhase_.data(), count, 0.0f);
        std::fill_n(quadrature_.data(), count, 0.0f);
        v.transmission->addInto(from - v.start, inPhase_.data(), quadrature_.data(), count);
        Channel& c = channel(v.station, to);
        if (!c.slow && !c.flutter) {
            for (std::size_t i = 0; i < count; ++i)
                air[i] += inPhase_[i];
            continue;
        }
        if (c.slow && !c.flutter) {
            c.slow->apply(from, inPhase_.data(), quadrature_.data(), air, count);
            continue;
        }
        // Through both paths, one after the other.
        std::fill_n(gainRe_.data(), count, 1.0f);
        std::fill_n(gainIm_.data(), count, 0.0f);
        if (c.slow)
            c.slow->multiply(from, gainRe_.data(), gainIm_.data(), count);
        c.flutter->multiply(from, gainRe_.data(), gainIm_.data(), count);
        for (std::size_t i = 0; i < count; ++i)
            air[i] += gainRe_[i] * inPhase_[i] + gainIm_[i] * quadrature_[i];
    }

    // The band itself: noise, static and interference, heard only while a session runs.
    const float gateStep = static_cast<float>(1.0 / (gateSeconds * rate_));
    if (running_ || gate_ > 0.0f) {
        float* band = band_.data();
        std::fill_n(band, count, 0.0f);
        addStatic(from, band, count);
        addInterference(from, band, count);
        const BandConditions& c = tuning_->conditions;
        if (c.noiseDb > BandConditions::quietestNoiseDb) {
            // White noise whose share in the reference band has the set level.
            const double sigma = std::pow(10.0, c.noiseDb / 20.0) * top_ * std::sqrt(rate_ / 2.0 / referenceBandHz);
            const auto level = static_cast<float>(sigma);
            for (std::size_t i = 0; i < count; ++i)
                band[i] += level * noiseRandom_.white();
        }
        for (std::size_t i = 0; i < count; ++i) {
            gate_ = running_ ? std::min(1.0f, gate_ + gateStep) : std::max(0.0f, gate_ - gateStep);
            air[i] += gate_ * band[i];
        }
    }

    fillMute(from, own, count);
    const float muteStep = static_cast<float>(1.0 / (muteRampSeconds * rate_));
    const double knee = agcKnee * top_;
    // The AGC takes its level from what the wide front end passes, and acts
    // before the narrow filter.
    roofingState_.process(roofing_, air, level_.data(), count);
    for (std::size_t i = 0; i < count; ++i)
        controlled_[i] = agc_.apply(air[i], std::abs(level_[i]), knee);
    float* heard = level_.data();
    selectivityState_.process(tuning_->selectivity, controlled_.data(), heard, count, true);
    for (std::size_t i = 0; i < count; ++i) {
        const float limited = limiter_.apply(heard[i], std::abs(heard[i]), ceiling);
        mute_ += std::clamp(muteTarget_[i] - mute_, -muteStep, muteStep);
        out[i] = std::clamp(out[i] + limited * (1.0f - mute_), -1.0f, 1.0f);
    }
}

void BandStage::fillMute(std::int64_t from, const std::vector<BandVoice>& own, std::size_t count)
{
    std::fill_n(muteTarget_.data(), count, 0.0f);
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    const std::int64_t ramp = static_cast<std::int64_t>(muteRampSeconds * rate_);
    auto mute = [&](std::int64_t begin, std::int64_t end) {
        const std::int64_t a = std::max(begin, from);
        const std::int64_t b = std::min(end, to);
        for (std::int64_t t = a; t < b; ++t)
            muteTarget_[static_cast<std::size_t>(t - from)] = 1.0f;
    };
    for (const BandVoice& v : own) {
        const Transmission& tx = *v.transmission;
        const auto& marks = tx.plan().marks;
        if (marks.empty())
            continue;
        // Muted by the time the tone starts to rise; back after its fall
        // (full break-in) or a moment after the message (semi break-in).
        const std::int64_t fall = tx.length() - tx.lastUp() + tx.firstDown();   // one edge
        if (tuning_->conditions.qsk) {
            for (const Mark& m : marks)
                mute(v.start + m.down - ramp, v.start + m.up + fall);
        } else {
            const std::int64_t back = v.start + marks.back().up + fall + static_cast<std::int64_t>(semiBreakInSeconds * rate_);
            mute(v.start + marks.front().down - ramp, back);
            heldUntil_ = std::max(heldUntil_, back);
        }
    }
    // A message that has ended holds the band muted a moment longer.
    mute(from, heldUntil_);
}

void BandStage::addStatic(std::int64_t from, float* band, std::size_t count)
{
    const BandConditions& c = tuning_->conditions;
    if (c.staticPerMinute <= 0) {
        clickEnvelope_ = 0.0;
        return;
    }
    // The crashes stand over the band noise, not over the callers: the
    // loudest burst of a light band is 10 dB over the noise.
    const double noiseWide = std::pow(10.0, std::max(c.noiseDb, -80) / 20.0) * top_ * std::sqrt(rate_ / 2.0 / referenceBandHz);
    const double loudest = noiseWide * std::pow(10.0, staticOverNoiseDb(c.staticPerMinute) / 20.0) /
                           std::sqrt(crashClicksPerSecond * clickSeconds / 2.0);
    const double crashesPerSecond = c.staticPerMinute / 60.0;
    const double clicksPerSecond = c.staticPerMinute / 2.0;
    auto after = [this](std::int64_t t, double perSecond) {
        return t + static_cast<std::int64_t>(staticRandom_.exponentialSeconds(perSecond) * rate_) + 1;
    };
    if (nextCrash_ < 0) {
        nextCrash_ = after(from, crashesPerSecond);
        nextClick_ = after(from, clicksPerSecond);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t t = from + static_cast<std::int64_t>(i);
        if (t >= nextCrash_) {
            // A burst of crashes, up to a second long; bursts come at their
            // rate whatever their lengths, so one may start inside another.
            crashEnd_ = std::max(crashEnd_, t + static_cast<std::int64_t>(staticRandom_.uniform(0.2, 1.0) * rate_));
            nextCrash_ = after(t, crashesPerSecond);
            nextClick_ = t;
            ++counts_.staticBursts;
        }
        if (t >= nextClick_) {
            const bool crash = t < crashEnd_;
            clickEnvelope_ += loudest * (crash ? logUniform(staticRandom_, 0.1, 1.0) : logUniform(staticRandom_, 0.01, 0.2));
            nextClick_ = after(t, crash ? crashClicksPerSecond : clicksPerSecond);
        }
        if (clickEnvelope_ > 1e-9) {
            band[i] += static_cast<float>(clickEnvelope_) * staticRandom_.white();
            clickEnvelope_ *= clickDecay_;
        }
    }
}

void BandStage::addInterference(std::int64_t from, float* band, std::size_t count)
{
    const BandConditions& c = tuning_->conditions;
    const auto& stations = tuning_->interfering;
    if (c.interferencePerHour <= 0 || stations.empty())
        return;
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    const double perSecond = c.interferencePerHour / 3600.0;
    // Up to two at once on a crowded band.
    const std::size_t places = c.interferencePerHour >= 120 ? 2 : 1;
    BandRandom& r = interferenceRandom_;
    if (nextInterferer_ < 0)
        nextInterferer_ = from + static_cast<std::int64_t>(r.exponentialSeconds(perSecond) * rate_);
    while (nextInterferer_ < to) {
        const std::int64_t at = nextInterferer_;
        const auto first = interferers_.begin();
        const auto last = first + static_cast<long>(places);
        const auto free = std::find_if(first, last, [at](const Interferer& i) { return !i.on || i.end <= at; });
        if (free == last) {
            // The band is full: the station comes up when the first one there is done.
            nextInterferer_ = std::min_element(first, last, [](const Interferer& a, const Interferer& b) {
                                  return a.end < b.end;
                              })->end;
            continue;
        }
        const std::size_t station = static_cast<std::size_t>(r.uniformInt(0, static_cast<int>(stations.size()) - 1));
        const std::int64_t until = at + static_cast<std::int64_t>(r.uniform(10.0, 60.0) * rate_);
        const float level = static_cast<float>(r.uniform(0.1, 0.7));
        const std::uint64_t pathSeed = r.next();
        nextInterferer_ = at + static_cast<std::int64_t>(r.exponentialSeconds(perSecond) * rate_) + 1;
        const InterferingStation& s = stations[station];
        std::int64_t end = at;
        std::size_t m = 0;
        for (std::int64_t start = at; start < until; start += s.messages[m]->length() + s.pause, m = (m + 1) % s.messages.size())
            end = start + s.messages[m]->length();
        *free = Interferer{true, station, 0, at, until, end, level,
                           Fading(c.dopplerSpreadHz, c.fading ? c.fadingDepth / 100.0 : 0.0, pathSeed, rate_)};
        ++counts_.interferers;
    }
    for (Interferer& i : interferers_) {
        if (!i.on)
            continue;
        const InterferingStation& s = stations[i.station];
        // Messages over before this block are passed by.
        while (i.start < i.until && i.start + s.messages[i.message]->length() + s.pause <= from) {
            i.start += s.messages[i.message]->length() + s.pause;
            i.message = (i.message + 1) % s.messages.size();
        }
        if (i.start >= i.until) {
            i.on = false;
            continue;
        }
        std::fill_n(inPhase_.data(), count, 0.0f);
        std::fill_n(quadrature_.data(), count, 0.0f);
        std::size_t m = i.message;
        for (std::int64_t start = i.start; start < to && start < i.until;
             start += s.messages[m]->length() + s.pause, m = (m + 1) % s.messages.size())
            s.messages[m]->addInto(from - start, inPhase_.data(), quadrature_.data(), count);
        const float amplitude = static_cast<float>(i.level * top_);
        for (std::size_t k = 0; k < count; ++k) {
            inPhase_[k] *= amplitude;
            quadrature_[k] *= amplitude;
        }
        i.path.apply(from, inPhase_.data(), quadrature_.data(), band, count);
    }
}

} // namespace zpt::softkeyer
