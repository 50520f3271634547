#include "softkeyer/SoftKeyer.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace zpt::softkeyer {
namespace {

// Decimal digits only, as the trainer writes its numbers.
std::optional<int> fieldNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A comma inside a text field splits it on the line; joined again, the text
// sounds with its comma as the user wrote it.
std::string joined(const std::vector<std::string>& fields, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            text.push_back(',');
        text += fields[i];
    }
    return text;
}

bool sameCall(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return up(x) == up(y);
           });
}

// The keyer's ranges: a pitch the sample rate can carry and the ear can hear, a
// speed at which every edge still fits, a potentiometer level.
int pitchInRange(int hz) { return std::clamp(hz, 100, 4000); }
int wpmInRange(int wpm) { return std::clamp(wpm, 5, 100); }
int levelInRange(int level) { return std::clamp(level, 0, 255); }

// The level a V or U command sets, when it is one the keyer takes.
std::optional<int> limitLevel(const KeyerFrame& frame)
{
    if ((frame.letter != 'V' && frame.letter != 'U') || frame.fields.empty())
        return std::nullopt;
    const auto level = fieldNumber(frame.fields[0]);
    return level ? std::optional<int>(levelInRange(*level)) : std::nullopt;
}

struct SoundParameters {
    int pitch;
    int wpm;
    int level;
};

// The last three fields of M and D are pitch, speed and level.
std::optional<SoundParameters> trailingNumbers(const std::vector<std::string>& fields)
{
    const std::size_t n = fields.size();
    const auto pitch = fieldNumber(fields[n - 3]);
    const auto wpm = fieldNumber(fields[n - 2]);
    const auto level = fieldNumber(fields[n - 1]);
    if (!pitch || !wpm || !level)
        return std::nullopt;
    return SoundParameters{pitchInRange(*pitch), wpmInRange(*wpm), levelInRange(*level)};
}

} // namespace

SoftKeyer::SoftKeyer(KeyerState& state, Random& random, std::uint64_t bandSeed)
    : state_(state), random_(random), band_(bandSeed)
{
    conditions_ = band_.conditions();
    pitch_ = band_.pitch();
    band_.setTopAmplitude(state_.amplitudeFor(255) * fullScale);
    // The renderer never allocates: room for all it can be sent, and for many
    // voices at once.
    sounding_.reserve(ringCapacity);
    voices_.reserve(64);
    own_.reserve(16);
}

// Whatever renders has stopped by now; the tunings on their way are the only
// thing the rings own.
SoftKeyer::~SoftKeyer()
{
    for (const Command& c : backlog_)
        delete c.tuning;
    Command command;
    while (commands_.pop(command))
        delete command.tuning;
    Spent spent;
    while (spent_.pop(spent))
        delete spent.tuning;
}

void SoftKeyer::setBandConditions(const BandConditions& conditions)
{
    std::lock_guard feedLock(feedMutex_);
    // Designed here, never on the renderer's thread.
    auto tuning = band_.tune(conditions, pitch_);
    std::lock_guard lock(handMutex_);
    settle();
    conditions_ = tuning->conditions;
    send(Command::installing(tuning.release()));
    send(Command::top(state_.amplitudeFor(255) * fullScale));
}

void SoftKeyer::setSessionRunning(bool running)
{
    std::lock_guard lock(handMutex_);
    settle();
    send(Command::session(running));
}

BandCounts SoftKeyer::bandCounts() const { return BandCounts{staticBursts_.load(), interferers_.load()}; }

void SoftKeyer::onSounding(std::function<void(const SoundingEvent&)> sink)
{
    std::lock_guard lock(feedMutex_);
    soundingSink_ = std::move(sink);
}

void SoftKeyer::onNotice(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(feedMutex_);
    noticeSink_ = std::move(sink);
}

std::optional<Sounding> SoftKeyer::respond(const KeyerFrame& frame)
{
    const auto& f = frame.fields;
    auto& caller = state_.caller;
    auto fromCaller = [&caller](std::string text) -> std::optional<Sounding> {
        if (!caller)
            return std::nullopt;
        return Sounding{std::move(text), caller->pitch, caller->wpm, caller->level, true};
    };
    auto exchange = [&caller] {
        return caller->exchange2.empty() ? caller->exchange1 : caller->exchange1 + " " + caller->exchange2;
    };
    bool stored = true;
    switch (frame.letter) {
    case 'M': {
        if (f.size() < 4)
            return std::nullopt;
        const auto p = trailingNumbers(f);
        if (!p)
            return std::nullopt;
        return Sounding{joined(f, 0, f.size() - 3), p->pitch, p->wpm, p->level, false};
    }
    case 'D': {
        if (f.size() < 6)
            return std::nullopt;
        const auto p = trailingNumbers(f);
        if (!p)
            return std::nullopt;
        caller = Caller{f[0], f[1], joined(f, 2, f.size() - 3), p->pitch, p->wpm, p->level, {}};
        return std::nullopt;
    }
    case 'C':
        if (caller)
            return fromCaller(caller->call);
        return std::nullopt;
    case 'X':
        if (!caller)
            return std::nullopt;
        if (sameCall(joined(f, 0, f.size()), caller->call))
            return fromCaller(exchange());
        return fromCaller(caller->call + " " + exchange());
    case 'N':
        if (caller)
            return fromCaller(caller->exchange1 + " " + caller->exchange1);
        return std::nullopt;
    case 'R':
        if (caller)
            return fromCaller(caller->exchange2 + " " + caller->exchange2);
        return std::nullopt;
    case 'A':
        if (caller && !caller->lastSent.empty())
            return fromCaller(caller->lastSent);
        return std::nullopt;
    case 'P': {
        // <P,slot,call,exchange1,exchange2,pitch,speed,level,>; the exchange
        // goes out by D once the caller is worked.
        if (f.size() < 7)
            return std::nullopt;
        const auto slot = fieldNumber(f[0]);
        const auto p = trailingNumbers(f);
        if (!slot || *slot < 1 || *slot > static_cast<int>(state_.pileup.size()) || !p)
            return std::nullopt;
        state_.pileup[static_cast<std::size_t>(*slot - 1)] =
            PileupCaller{f[1].substr(0, 16), p->pitch, p->wpm, p->level};
        return std::nullopt;
    }
    case 'K': {
        if (f.size() < 3)
            return std::nullopt;
        const auto slot = fieldNumber(f[0]);
        const auto delay = fieldNumber(f[1]);
        const auto times = fieldNumber(f[2]);
        if (!slot || *slot < 1 || *slot > static_cast<int>(state_.pileup.size()) || !delay || !times ||
            *times < 1 || *times > 2)
            return std::nullopt;
        const auto& p = state_.pileup[static_cast<std::size_t>(*slot - 1)];
        if (!p || p->call.empty())
            return std::nullopt;
        return Sounding{*times == 2 ? p->call + " " + p->call : p->call, p->pitch, p->wpm, p->level, true, false,
                        *slot, std::min(*delay, 10000)};
    }
    case 'V':
    case 'U': {
        const auto level = f.empty() ? std::nullopt : fieldNumber(f[0]);
        if (!level)
            return std::nullopt;
        stored = frame.letter == 'V' ? state_.setTop(*level) : state_.setBottom(*level);
        break;
    }
    default:   // S, and letters the keyer does not know
        break;
    }
    if (!stored && !toldSaveFailure_ && noticeSink_) {
        toldSaveFailure_ = true;
        noticeSink_("The software keyer could not store its levels; they hold until it stops.");
    }
    return std::nullopt;
}

void SoftKeyer::feed(std::string_view bytes)
{
    std::lock_guard lock(feedMutex_);
    for (const KeyerFrame& frame : interpreter_.feed(bytes)) {
        auto sounding = respond(frame);
        if (const auto limit = limitLevel(frame)) {
            calibrationTone_.limitSet(static_cast<std::uint8_t>(*limit));
            dropWaiting();
        } else if (calibrationTone_.follows(frame.letter, static_cast<std::uint8_t>(sounding ? sounding->level : 0)) &&
                   sounding) {
            sounding->atLimit = true;
        }
        if (sounding)
            place(*sounding);
        if (frame.letter == 'Q')
            silencePileup();
        if (frame.letter == 'V' || frame.letter == 'U') {
            std::lock_guard handLock(handMutex_);
            send(Command::top(state_.amplitudeFor(255) * fullScale));
        }
    }
    // Frees what the renderer is done with even when nothing was sent.
    std::lock_guard handLock(handMutex_);
    settle();
}

void SoftKeyer::place(const Sounding& sounding)
{
    KeyingPlan plan = planKeying(sounding.text, sounding.wpm);
    if (plan.marks.empty())
        return;
    const bool pileup = sounding.slot > 0;
    if (sounding.fromCaller && !pileup && state_.caller)
        state_.caller->lastSent = plan.sounded;
    const std::int64_t edge = static_cast<std::int64_t>(state_.edgeMs()) * sampleRate / 1000;
    auto transmission = std::make_unique<const Transmission>(
        std::move(plan), sounding.pitch,
        (sounding.atLimit ? sounding.level / 255.0 : state_.amplitudeFor(sounding.level)) * fullScale, edge);

    // A caller answers after a human pause; the user's own message follows what
    // sounds before it with a word space, so two messages never run together.
    const std::int64_t pause = pileup ? static_cast<std::int64_t>(sounding.delayMs) * sampleRate / 1000
        : sounding.fromCaller
        ? static_cast<std::int64_t>(random_.uniform(callerDelayMinMs, callerDelayMaxMs)) * sampleRate / 1000
        : static_cast<std::int64_t>(7.0 * ditLength(sounding.wpm).count() * sampleRate / 1000.0);

    std::optional<std::uint32_t> station;
    if (pileup)
        station = static_cast<std::uint32_t>(std::hash<std::string>{}(state_.pileup[static_cast<std::size_t>(sounding.slot - 1)]->call));
    else if (sounding.fromCaller && state_.caller)
        station = static_cast<std::uint32_t>(std::hash<std::string>{}(state_.caller->call));

    // The receiver is tuned to the user's own side tone; designed here, not
    // on the renderer's thread.
    std::unique_ptr<BandStage::Tuning> tuning;
    if (!sounding.fromCaller && sounding.pitch != pitch_) {
        tuning = band_.tune(conditions_, sounding.pitch);
        pitch_ = sounding.pitch;
    }

    SoundingEvent event;
    {
        std::lock_guard lock(handMutex_);
        // Read last: the renderer may move on while this thread works.
        const std::int64_t now = catchUp();
        std::int64_t start = now;
        if (pileup) {
            // Pileup callers start their pause when the line before them has
            // ended, and sound over each other.
            start = std::max(now, std::max(lineEnd_, now) + pause - transmission->firstDown());
        } else {
            // The pause runs from the last key-up to the next key-down, as heard.
            if (lastEnd_ > 0)
                start = std::max({now, lastEnd_, lastUp_ + pause - transmission->firstDown()});
            // Through the band, the user's own message waits the moment the
            // receiver takes to go quiet, as a transceiver keys after muting it.
            if (!sounding.fromCaller && conditions_.on())
                start = std::max(start, now + BandStage::muteLead(sampleRate));
            lineEnd_ = start + transmission->length();
            lineUp_ = start + transmission->lastUp();
        }
        lastEnd_ = std::max(lastEnd_, start + transmission->length());
        lastUp_ = std::max(lastUp_, start + transmission->lastUp());
        event = SoundingEvent{transmission->plan().sounded, sounding.pitch, sounding.wpm, sounding.level,
                              start + transmission->firstDown(), start + transmission->lastUp(), sounding.slot};
        const Placed placed{start, transmission.get(), station, sounding.slot, false, transmission->length(),
                            transmission->lastUp()};
        owned_.emplace(transmission.get(), std::move(transmission));
        planned_.push_back(placed);
        // The side tone's receiver is in place before the side tone sounds.
        if (tuning)
            send(Command::installing(tuning.release()));
        send(Command::placing(placed));
    }
    if (soundingSink_)
        soundingSink_(event);
}

// Frees what came back and sends what waited; what has been sounded no longer
// bears on where the next transmission goes. Gives the time to plan from.
std::int64_t SoftKeyer::catchUp()
{
    settle();
    const std::int64_t now = this->now();
    std::erase_if(planned_, [now](const Placed& p) { return p.end() <= now; });
    return now;
}

void SoftKeyer::dropWaiting()
{
    std::lock_guard lock(handMutex_);
    const std::int64_t now = catchUp();
    std::erase_if(planned_, [now](const Placed& placed) { return placed.start >= now; });
    send(Command::dropping(Command::Kind::dropWaiting, now));
    // What is left has started; the pauses now run from its end, or from now.
    lastEnd_ = std::min(lastEnd_, now);
    lastUp_ = std::min(lastUp_, now);
    lineEnd_ = std::min(lineEnd_, now);
    lineUp_ = std::min(lineUp_, now);
    for (const Placed& placed : planned_) {
        lastEnd_ = std::max(lastEnd_, placed.end());
        lastUp_ = std::max(lastUp_, placed.up());
        if (placed.slot == 0) {
            lineEnd_ = std::max(lineEnd_, placed.end());
            lineUp_ = std::max(lineUp_, placed.up());
        }
    }
}

// Calls not yet begun are dropped; a call under way is finished, as a station
// that hears the operator answer someone else lets go of its key.
void SoftKeyer::silencePileup()
{
    std::lock_guard lock(handMutex_);
    const std::int64_t now = catchUp();
    std::erase_if(planned_, [now](const Placed& p) { return p.slot > 0 && p.start >= now; });
    send(Command::dropping(Command::Kind::silencePileup, now));
    lastEnd_ = lineEnd_;
    lastUp_ = lineUp_;
    for (const Placed& p : planned_) {
        lastEnd_ = std::max(lastEnd_, p.end());
        lastUp_ = std::max(lastUp_, p.up());
    }
}

std::int64_t SoftKeyer::busyUntil() const
{
    std::lock_guard lock(handMutex_);
    settle();
    return lastEnd_;
}

// What could not be sent waits here, in order, and goes first; nothing is lost
// however far the feeding side runs ahead of the renderer.
void SoftKeyer::send(const Command& command)
{
    if (backlog_.empty() && commands_.push(command))
        return;
    backlog_.push_back(command);
}

void SoftKeyer::settle() const
{
    while (!backlog_.empty() && commands_.push(backlog_.front()))
        backlog_.pop_front();
    Spent spent;
    while (spent_.pop(spent)) {
        if (spent.transmission)
            owned_.erase(spent.transmission);
        delete spent.tuning;
    }
}

// The renderer's side: takes what was sent in the order it was sent. A full
// list leaves the rest in the ring for the next block.
void SoftKeyer::takeCommands(std::int64_t from)
{
    while (const Command* command = commands_.front()) {
        switch (command->kind) {
        case Command::Kind::place: {
            if (sounding_.size() == sounding_.capacity())
                return;
            // A feeding side held up between reading the time and sending can
            // place a transmission in a block already rendered: it starts with
            // this block instead, whole and a little late, not cut at its start.
            Placed placed = command->placed;
            placed.start = std::max(placed.start, from);
            auto at = std::upper_bound(sounding_.begin(), sounding_.end(), placed.start,
                                       [](std::int64_t s, const Placed& p) { return s < p.start; });
            sounding_.insert(at, placed);
            break;
        }
        case Command::Kind::dropWaiting:
        case Command::Kind::silencePileup: {
            const bool pileupOnly = command->kind == Command::Kind::silencePileup;
            for (Placed& p : sounding_)
                if (p.start >= command->from && (!pileupOnly || p.slot > 0))
                    p.dropped = true;
            break;
        }
        case Command::Kind::install:
            // The tuning replaced goes back whole, to be freed where it was made.
            if (!spent_.hasRoom())
                return;
            spent_.push(Spent{nullptr, band_.install(std::unique_ptr<BandStage::Tuning>(command->tuning)).release()});
            break;
        case Command::Kind::session:
            band_.setSessionRunning(command->running);
            break;
        case Command::Kind::topAmplitude:
            band_.setTopAmplitude(command->amplitude);
            break;
        }
        commands_.pop();
    }
}

// Hands back what is over or dropped; what finds the ring full stays, silent,
// until there is room.
void SoftKeyer::handBack(std::int64_t from)
{
    std::erase_if(sounding_, [this, from](const Placed& p) {
        return (p.dropped || p.end() <= from) && spent_.push(Spent{p.transmission, nullptr});
    });
}

void SoftKeyer::render(float* out, std::size_t count)
{
    std::memset(out, 0, count * sizeof(float));
    const std::int64_t from = position_.load();
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    horizon_.store(to);
    takeCommands(from);
    handBack(from);
    if (!band_.on()) {
        for (const Placed& placed : sounding_) {
            if (placed.start >= to)
                break;
            if (!placed.dropped)
                placed.transmission->addInto(from - placed.start, out, count);
        }
        position_.store(to);
        return;
    }
    // Callers are heard through the band; the side tone goes straight to the ear.
    voices_.clear();
    own_.clear();
    // The band goes quiet just before the side tone starts, so the side
    // tones a little ahead are looked at too.
    const std::int64_t ahead = to + BandStage::muteLead(sampleRate);
    for (const Placed& placed : sounding_) {
        if (placed.start >= ahead)
            break;
        if (placed.dropped)
            continue;
        if (placed.start >= to) {
            if (!placed.station)
                own_.push_back({placed.start, placed.transmission, 0});
            continue;
        }
        if (placed.station) {
            voices_.push_back({placed.start, placed.transmission, *placed.station});
        } else {
            placed.transmission->addInto(from - placed.start, out, count);
            own_.push_back({placed.start, placed.transmission, 0});
        }
    }
    band_.render(from, voices_, own_, out, count);
    const BandCounts counts = band_.counts();
    staticBursts_.store(counts.staticBursts);
    interferers_.store(counts.interferers);
    position_.store(to);
}

} // namespace zpt::softkeyer
