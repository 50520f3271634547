// The hardware keyer: reads the trainer's commands from the serial line and
// sounds them in Morse on D9, each transmission at its level on the MCP41010.
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <util/atomic.h>

#include "Hardware.h"
#include "morse/CallerRules.h"
#include "morse/FrameReader.h"
#include "morse/ParisTiming.h"

namespace zpt {
namespace keyer {
namespace {

// A transmission waiting its turn. Commands keep coming while the keyer sounds
// (the trainer sends the caller right behind its CQ), so they queue here.
struct Queued {
    char text[frameCapacity + 2];
    uint8_t length;
    bool twice;
    uint16_t pitch;
    uint8_t wpm;
    uint8_t wiper;         // the potentiometer's position for it
    uint16_t pauseTicks;   // from the last key-up before it to its first key-down
};

// One sounding and four waiting.
constexpr uint8_t queueSize = 5;
Queued queue[queueSize];
uint8_t queueHead = 0;
uint8_t queueCount = 0;
bool headSounding = false;

// A pileup caller's call waiting its turn. With one tone the callers take
// turns, each after its own pause, whenever the queue above has nothing to
// sound; the call's text stays in the caller rules' slot until it starts.
struct PendingCall {
    uint8_t slot;
    bool twice;
    uint16_t pitch;
    uint8_t wpm;
    uint8_t level;
    uint16_t pauseTicks;
};
PendingCall calls[morse::pileupSlots];
uint8_t callCount = 0;
char callText[morse::pileupCallCapacity];

morse::FrameReader<frameCapacity> reader;
morse::CallerRules<frameCapacity> rules;
LevelRange levels;

// xorshift32, stirred by the moments bytes arrive: human timing on the real
// line, so two sessions draw different pauses.
uint32_t randomState = 0x2545F491UL;

void stir(uint32_t value)
{
    randomState ^= value + (randomState << 6) + (randomState >> 2);
    if (randomState == 0)
        randomState = 1;
}

uint16_t uniform(uint16_t low, uint16_t high)
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return static_cast<uint16_t>(low + randomState % (static_cast<uint32_t>(high - low) + 1));
}

// A caller answers after a human pause; the user's own message follows what
// sounds before it with a word gap, so two messages never run together.
constexpr uint16_t callerPauseMinMs = 150;
constexpr uint16_t callerPauseMaxMs = 400;

void enqueue(const morse::Sounding& s)
{
    if (queueCount == queueSize) {
        uartReply(PSTR("ERROR: queue full, transmission dropped\r\n"));
        return;
    }
    Queued& q = queue[(queueHead + queueCount) % queueSize];
    q.length = static_cast<uint8_t>(s.text.length < sizeof q.text ? s.text.length : sizeof q.text);
    for (uint8_t i = 0; i < q.length; ++i)
        q.text[i] = s.text.data[i];
    q.twice = s.twice;
    q.pitch = s.pitch;
    q.wpm = s.wpm;
    // Placed now: a level command drops every transmission that has not
    // started, so the range cannot change before this one sounds.
    q.wiper = s.atLimit ? s.level : morse::placedLevel(s.level, levels.bottom, levels.top);
    q.pauseTicks = s.fromCaller
        ? static_cast<uint16_t>(ticksFromMs(uniform(callerPauseMinMs, callerPauseMaxMs)))
        : static_cast<uint16_t>(morse::ditsToTicks<uint32_t>(7, s.wpm, tickRate));
    ++queueCount;
}

// The transmissions that have not started go; the one sounding ends as it is.
void dropWaiting()
{
    queueCount = headSounding ? 1 : 0;
    callCount = 0;
}

void enqueueCall(const morse::Sounding& s)
{
    if (callCount == morse::pileupSlots)
        return;   // a slot calls again before its last call sounded: one is enough
    PendingCall& c = calls[callCount++];
    c.slot = s.slot;
    c.twice = s.twice;
    c.pitch = s.pitch;
    c.wpm = s.wpm;
    c.level = s.level;
    c.pauseTicks = static_cast<uint16_t>(ticksFromMs(s.delayMs));
}

void handle(const morse::Frame& frame)
{
    const morse::Response r = rules.respond(frame);
    switch (r.effect) {
    case morse::Effect::Sound:
        if (r.sounding.slot > 0)
            enqueueCall(r.sounding);
        else
            enqueue(r.sounding);
        break;
    case morse::Effect::Silence:
        callCount = 0;   // the call being sounded is finished
        break;
    case morse::Effect::SetTop:
    case morse::Effect::SetBottom:
        dropWaiting();
        if (r.effect == morse::Effect::SetTop)
            levels.top = r.level;
        else
            levels.bottom = r.level;
        storeLevelsLater(levels, ticksNow());
        break;
    case morse::Effect::Nothing:
        break;
    }
}

// The level goes to the potentiometer first, then the keying interrupt takes over.
void startAfterPause(const Keyed& k, uint8_t wiper, uint16_t pauseTicks)
{
    setPotentiometer(wiper);
    // The pause runs from the last key-up; an unsigned difference stays right
    // however long the keyer has been idle (the tick count wraps after 12 days).
    uint32_t up = 0;
    uint32_t start = ticksNow();
    if (lastKeyUp(up) && start - up < pauseTicks)
        start = up + pauseTicks;
    startKeying(k, start);
}

// Starts the next transmission once the one before has ended.
void serviceQueue()
{
    if (keyingBusy())
        return;
    if (headSounding) {
        headSounding = false;
        queueHead = static_cast<uint8_t>((queueHead + 1) % queueSize);
        --queueCount;
    }
    if (queueCount == 0) {
        if (callCount == 0)
            return;
        const PendingCall c = calls[0];
        --callCount;
        for (uint8_t i = 0; i < callCount; ++i)
            calls[i] = calls[i + 1];
        const morse::Slice call = rules.pileupCallOf(c.slot);
        for (uint8_t i = 0; i < call.length && i < sizeof callText; ++i)
            callText[i] = call.data[i];
        Keyed k;
        k.text = morse::RepeatedText{morse::Slice{callText, call.length < sizeof callText ? call.length : sizeof callText}, c.twice};
        k.wpm = c.wpm;
        k.tone = toneSetting(c.pitch);
        startAfterPause(k, morse::placedLevel(c.level, levels.bottom, levels.top), c.pauseTicks);
        return;
    }
    const Queued& q = queue[queueHead];
    Keyed k;
    k.text = morse::RepeatedText{morse::Slice{q.text, q.length}, q.twice};
    k.wpm = q.wpm;
    k.tone = toneSetting(q.pitch);
    headSounding = true;
    startAfterPause(k, q.wiper, q.pauseTicks);
}

} // namespace
} // namespace keyer
} // namespace zpt

int main()
{
    using namespace zpt::keyer;
    watchdogBegin();
    levels = loadLevels();
    uartBegin();
    keyingBegin();
    potentiometerBegin();
    set_sleep_mode(SLEEP_MODE_IDLE);
    sei();
    uartReply(PSTR("ZPT keyer ready\r\n"));
    for (;;) {
        // The 4 kHz tick wakes the loop, so it comes round at least that often.
        watchdogKick();
        char c;
        bool lost = false;
        while (uartRead(c, lost)) {
            stir(ticksNow() ^ TCNT2);
            if (lost)
                reader.discard();
            if (reader.feed(c))
                handle(reader.frame());
        }
        serviceQueue();
        keyingService();
        levelsService(ticksNow());
        // Sleep until the next interrupt: a byte, or the keying tick. A byte
        // that came in since the ring was last read is taken at once; sei lets
        // the sleep instruction run before any interrupt, so none is missed.
        cli();
        if (!uartPending()) {
            sleep_enable();
            sei();
            sleep_cpu();
            sleep_disable();
        }
        sei();
    }
}
