#pragma once

#include <stddef.h>
#include <stdint.h>

#include "morse/CalibrationTone.h"
#include "morse/FrameReader.h"
#include "morse/MorseWalker.h"

namespace zpt {
namespace morse {

// The keyer's ranges: a pitch a listener can hear, a speed at which every edge
// still fits, a potentiometer level.
constexpr uint16_t pitchMin = 100;
constexpr uint16_t pitchMax = 4000;
constexpr uint8_t wpmMin = 5;
constexpr uint8_t wpmMax = 100;

// Something the keyer is to sound: the text, once or twice with a word gap
// between (the caller repeating its name or number), at its pitch, speed and
// level.
struct Sounding {
    Slice text;
    bool twice = false;
    uint16_t pitch = 600;
    uint8_t wpm = 20;
    uint8_t level = 128;
    bool fromCaller = false;
    // The calibration message: it sounds at the limit just set, which is its
    // level, not placed inside the range.
    bool atLimit = false;
    // A pileup caller calling: its slot 1..8 (0 for everything else) and the
    // pause before its first key-down, counted from the end of what the keyer
    // had to sound when the command came.
    uint8_t slot = 0;
    uint16_t delayMs = 0;
};

// A text sounded twice reads as the text, a blank and the text again.
struct RepeatedText {
    Slice text;
    bool twice = false;

    size_t size() const { return twice ? 2 * text.length + 1 : text.length; }
    char operator[](size_t i) const
    {
        if (i < text.length)
            return text.data[i];
        return i == text.length ? ' ' : text.data[i - text.length - 1];
    }
};

// SetTop and SetBottom also drop the transmissions that have not started
// (CalibrationTone.h).
// Silence: every pileup caller stops; calls not yet started are dropped.
enum class Effect : uint8_t { Nothing, Sound, SetTop, SetBottom, Silence };

// A pileup: up to eight callers answer one CQ at once, each loaded into a slot
// with P and set calling with K, while D keeps naming the caller being worked.
constexpr uint8_t pileupSlots = 8;
constexpr uint8_t pileupCallCapacity = 16;   // a pool call has at most 12 characters
constexpr uint16_t pileupDelayMaxMs = 10000;

struct Response {
    Effect effect = Effect::Nothing;
    Sounding sounding;   // for Sound
    uint8_t level = 0;   // for SetTop and SetBottom
};

// Decimal digits only, as the trainer writes its numbers; false for anything
// else, for an empty field and for more than nine digits.
inline bool fieldNumber(Slice text, uint32_t& value)
{
    if (text.length == 0 || text.length > 9)
        return false;
    value = 0;
    for (size_t i = 0; i < text.length; ++i) {
        if (text.data[i] < '0' || text.data[i] > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(text.data[i] - '0');
    }
    return true;
}

inline uint32_t clamped(uint32_t value, uint32_t low, uint32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

inline bool sameCall(Slice a, Slice b)
{
    if (a.length != b.length)
        return false;
    for (size_t i = 0; i < a.length; ++i)
        if (upperCase(a.data[i]) != upperCase(b.data[i]))
            return false;
    return true;
}

// How the keyer answers each command as the current caller (or as the user's
// side tone for M), and what the command changes. The caller is the station
// the last D command loaded; C, X, N, R and A sound nothing without one. The
// pileup callers of P and K are apart from it: K never changes what A repeats.
// Capacity is the longest frame the keyer reads; every text fits in it.
template <size_t Capacity>
class CallerRules {
public:
    Response respond(const Frame& frame)
    {
        Response r = answer(frame);
        if (r.effect == Effect::SetTop || r.effect == Effect::SetBottom)
            tone_.limitSet(r.level);
        else if (tone_.follows(frame.letter(), r.sounding.level) && r.effect == Effect::Sound)
            r.sounding.atLimit = true;
        return r;
    }

    bool hasCaller() const { return hasCaller_; }

    // The call of a pileup slot's caller, 1..8; empty when none was loaded.
    Slice pileupCallOf(uint8_t slot) const
    {
        if (slot < 1 || slot > pileupSlots)
            return Slice{pileup_[0].call, 0};
        return Slice{pileup_[slot - 1].call, pileup_[slot - 1].callLength};
    }

private:
    Response answer(const Frame& frame)
    {
        const size_t n = frame.fieldCount();
        switch (frame.letter()) {
        case 'M': {
            Sound s;
            if (n < 4 || !trailingNumbers(frame, n, s))
                return {};
            return say(frame.fields(0, n - 3), false, s, false);
        }
        case 'D': {
            Sound s;
            if (n < 6 || !trailingNumbers(frame, n, s))
                return {};
            loadCaller(frame.field(0), frame.field(1), frame.fields(2, n - 3), s);
            return {};
        }
        case 'C':
            return hasCaller_ ? say(call(), false, caller_, true) : Response{};
        case 'X':
            if (!hasCaller_)
                return {};
            if (sameCall(frame.fields(0, n), call()))
                return sayExchange(false);
            return sayExchange(true);
        case 'N':
            return hasCaller_ ? say(exchange1(), true, caller_, true) : Response{};
        case 'R':
            return hasCaller_ ? say(exchange2(), true, caller_, true) : Response{};
        case 'A':
            if (!hasCaller_ || lastLength_ == 0)
                return {};
            return say(Slice{last_, lastLength_}, lastTwice_, caller_, true);
        case 'P':
            if (n >= 7)
                loadPileupCaller(frame, n);
            return {};
        case 'K':
            return pileupCall(frame, n);
        case 'Q': {
            Response r;
            r.effect = Effect::Silence;
            return r;
        }
        case 'V':
        case 'U': {
            uint32_t level = 0;
            if (n == 0 || !fieldNumber(frame.field(0), level))
                return {};
            Response r;
            r.effect = frame.letter() == 'V' ? Effect::SetTop : Effect::SetBottom;
            r.level = static_cast<uint8_t>(clamped(level, 0, 255));
            return r;
        }
        default:   // S, and letters the keyer does not know
            return {};
        }
    }

    struct PileupCaller {
        char call[pileupCallCapacity] = {};
        uint8_t callLength = 0;
        uint16_t pitch = 0;
        uint8_t wpm = 0;
        uint8_t level = 0;
    };

    struct Sound {
        uint16_t pitch = 0;
        uint8_t wpm = 0;
        uint8_t level = 0;
    };

    // The last three fields of M and D are pitch, speed and level.
    static bool trailingNumbers(const Frame& frame, size_t n, Sound& s)
    {
        uint32_t pitch = 0, wpm = 0, level = 0;
        if (!fieldNumber(frame.field(n - 3), pitch) || !fieldNumber(frame.field(n - 2), wpm)
            || !fieldNumber(frame.field(n - 1), level))
            return false;
        s.pitch = static_cast<uint16_t>(clamped(pitch, pitchMin, pitchMax));
        s.wpm = static_cast<uint8_t>(clamped(wpm, wpmMin, wpmMax));
        s.level = static_cast<uint8_t>(clamped(level, 0, 255));
        return true;
    }

    void loadCaller(Slice callSign, Slice first, Slice second, const Sound& s)
    {
        // The three come from one frame, so together they fit.
        size_t at = 0;
        callLength_ = append(callerText_, sizeof callerText_, at, callSign);
        exchange1Length_ = append(callerText_, sizeof callerText_, at, first);
        exchange2Length_ = append(callerText_, sizeof callerText_, at, second);
        caller_ = s;
        hasCaller_ = true;
        lastLength_ = 0;   // a new caller has sent nothing yet
    }

    // <P,slot,call,exchange1,exchange2,pitch,speed,level,>: the exchange is the
    // D command's business once the caller is worked, so only the call is kept.
    void loadPileupCaller(const Frame& frame, size_t n)
    {
        uint32_t slot = 0;
        Sound s;
        if (!fieldNumber(frame.field(0), slot) || slot < 1 || slot > pileupSlots || !trailingNumbers(frame, n, s))
            return;
        PileupCaller& p = pileup_[slot - 1];
        size_t at = 0;
        p.callLength = static_cast<uint8_t>(append(p.call, sizeof p.call, at, frame.field(1)));
        p.pitch = s.pitch;
        p.wpm = s.wpm;
        p.level = s.level;
    }

    // <K,slot,delay,times,>: the slot's caller sends its call once or twice.
    Response pileupCall(const Frame& frame, size_t n)
    {
        uint32_t slot = 0, delay = 0, times = 0;
        if (n < 3 || !fieldNumber(frame.field(0), slot) || slot < 1 || slot > pileupSlots
            || !fieldNumber(frame.field(1), delay) || !fieldNumber(frame.field(2), times) || times < 1 || times > 2)
            return {};
        const PileupCaller& p = pileup_[slot - 1];
        if (p.callLength == 0)
            return {};
        Sound s;
        s.pitch = p.pitch;
        s.wpm = p.wpm;
        s.level = p.level;
        Response r = say(Slice{p.call, p.callLength}, times == 2, s, false);
        if (r.effect == Effect::Sound) {
            r.sounding.fromCaller = true;
            r.sounding.slot = static_cast<uint8_t>(slot);
            r.sounding.delayMs = static_cast<uint16_t>(clamped(delay, 0, pileupDelayMaxMs));
        }
        return r;
    }

    Slice call() const { return Slice{callerText_, callLength_}; }
    Slice exchange1() const { return Slice{callerText_ + callLength_, exchange1Length_}; }
    Slice exchange2() const { return Slice{callerText_ + callLength_ + exchange1Length_, exchange2Length_}; }

    // The exchange, with the caller's call first when the user copied it wrong.
    Response sayExchange(bool callFirst)
    {
        size_t at = 0;
        if (callFirst) {
            append(said_, sizeof said_, at, call());
            append(said_, sizeof said_, at, Slice{" ", 1});
        }
        append(said_, sizeof said_, at, exchange1());
        if (exchange2Length_ > 0) {
            append(said_, sizeof said_, at, Slice{" ", 1});
            append(said_, sizeof said_, at, exchange2());
        }
        return say(Slice{said_, at}, false, caller_, true);
    }

    Response say(Slice text, bool twice, const Sound& s, bool fromCaller)
    {
        if (text.data != said_) {
            size_t at = 0;
            append(said_, sizeof said_, at, text);
            text = Slice{said_, at};
        }
        RepeatedText whole{text, twice};
        if (!sounds(whole))
            return {};
        if (fromCaller) {
            // What the caller sent last, for the again command.
            size_t at = 0;
            lastLength_ = append(last_, sizeof last_, at, text);
            lastTwice_ = twice;
        }
        Response r;
        r.effect = Effect::Sound;
        r.sounding.text = text;
        r.sounding.twice = twice;
        r.sounding.pitch = s.pitch;
        r.sounding.wpm = s.wpm;
        r.sounding.level = s.level;
        r.sounding.fromCaller = fromCaller;
        return r;
    }

    // Copies text to buffer + at as far as it fits; the count copied.
    static size_t append(char* buffer, size_t size, size_t& at, Slice text)
    {
        size_t copied = 0;
        while (copied < text.length && at < size)
            buffer[at++] = text.data[copied++];
        return copied;
    }

    char callerText_[Capacity] = {};
    size_t callLength_ = 0;
    size_t exchange1Length_ = 0;
    size_t exchange2Length_ = 0;
    Sound caller_;
    bool hasCaller_ = false;

    PileupCaller pileup_[pileupSlots];

    char said_[Capacity + 2] = {};   // the call, a blank, the exchange
    char last_[Capacity + 2] = {};
    size_t lastLength_ = 0;
    bool lastTwice_ = false;
    CalibrationTone tone_;
};

} // namespace morse
} // namespace zpt
