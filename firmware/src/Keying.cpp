#include <avr/interrupt.h>
#include <avr/io.h>
#include <util/atomic.h>

#include "Hardware.h"
#include "morse/ParisTiming.h"

namespace zpt {
namespace keyer {
namespace {

volatile uint32_t ticks = 0;
volatile bool active = false;
volatile bool soundedOnce = false;
volatile uint32_t lastUp = 0;

// The edges to come, worked out by the main loop ahead of time, so that the
// interrupt only compares and toggles: the division of the timing and the
// search for the next character with a code never run inside it. Key-downs
// and key-ups alternate, starting with a key-down.
constexpr uint8_t edgeSlots = 8;
volatile uint32_t edgeAt[edgeSlots];
volatile uint8_t edgeHead = 0;
volatile uint8_t edgeCount = 0;
volatile bool lastEdgeQueued = false;
bool keyDown = false;   // the interrupt's own

// The main loop's side: the text and where the walk through it stands.
Keyed keyed;
morse::MorseWalker<morse::RepeatedText> walker(keyed.text);
uint32_t startTick = 0;

uint32_t at(uint32_t units)
{
    return startTick + morse::ditsToTicks<uint32_t>(units, keyed.wpm, tickRate);
}

// Queues the key-down and key-up of each next element while there is room for
// both, until the text is done.
void queueEdges()
{
    while (!lastEdgeQueued) {
        uint8_t count;
        ATOMIC_BLOCK(ATOMIC_RESTORESTATE) { count = edgeCount; }
        if (count > edgeSlots - 2)
            return;
        morse::UnitMark mark;
        if (!walker.next(mark)) {
            lastEdgeQueued = true;
            return;
        }
        const uint32_t down = at(mark.down);
        const uint32_t up = at(mark.up);
        ATOMIC_BLOCK(ATOMIC_RESTORESTATE)
        {
            edgeAt[(edgeHead + edgeCount) % edgeSlots] = down;
            edgeAt[(edgeHead + edgeCount + 1) % edgeSlots] = up;
            edgeCount = static_cast<uint8_t>(edgeCount + 2);
        }
    }
}

// The tone starts high at once and then toggles every half period from the
// timer, so each element starts exactly on its tick: the counter is put one
// count before its top, so the first toggle (low to high, as toneOff left the
// output low) comes at the next timer clock.
void toneOn()
{
    TCCR1A = _BV(COM1A0);
    TCNT1 = OCR1A - 1;
}

// Cleared by a forced compare in "clear" mode, then the pin is handed back to
// PORTB, so the next key-down always starts from a known state. PORTB1 is low
// all along; writing it again also brings a pin down on chips (and simulators)
// that leave the last compare output standing.
void toneOff()
{
    TCCR1A = _BV(COM1A1);
    TCCR1C = _BV(FOC1A);
    TCCR1A = 0;
    PORTB &= static_cast<uint8_t>(~_BV(PORTB1));
}

} // namespace

ToneSetting toneSetting(uint16_t hz)
{
    // CTC toggling OC1A: f = F_CPU / (2 * N * (top + 1)); the smallest divider N
    // whose top fits in 16 bits gives the finest pitch.
    struct Divider {
        uint16_t n;
        uint8_t clockSelect;
    };
    const Divider dividers[] = {{1, _BV(CS10)}, {8, _BV(CS11)}, {64, _BV(CS11) | _BV(CS10)}};
    for (const Divider& d : dividers) {
        const uint32_t half = F_CPU / (2UL * d.n);
        const uint32_t counts = (half + hz / 2) / hz;
        if (counts >= 2 && counts <= 65536UL)
            return ToneSetting{static_cast<uint16_t>(counts - 1), d.clockSelect};
    }
    return ToneSetting{};
}

void keyingBegin()
{
    // D9 (PB1) an output, low while the key is up.
    DDRB |= _BV(DDB1);
    PORTB &= static_cast<uint8_t>(~_BV(PORTB1));
    TCCR1A = 0;
    TCCR1B = _BV(WGM12);   // CTC on OCR1A, stopped until a pitch is chosen
    // Timer2: CTC, clock / 32, 125 counts: 4000 ticks a second exactly.
    TCCR2A = _BV(WGM21);
    TCCR2B = _BV(CS21) | _BV(CS20);
    OCR2A = 124;
    TIMSK2 = _BV(OCIE2A);
}

uint32_t ticksNow()
{
    uint32_t now;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) { now = ticks; }
    return now;
}

void startKeying(const Keyed& next, uint32_t start)
{
    keyed = next;
    walker = morse::MorseWalker<morse::RepeatedText>(keyed.text);
    morse::UnitMark mark;
    if (!walker.next(mark))
        return;   // nothing in the text has a code
    // Worked out before the start is fixed, so the first key-down is not
    // already late when the interrupt gets it; the main loop queues the rest.
    const uint32_t down = morse::ditsToTicks<uint32_t>(mark.down, keyed.wpm, tickRate);
    const uint32_t up = morse::ditsToTicks<uint32_t>(mark.up, keyed.wpm, tickRate);
    OCR1A = keyed.tone.top;
    TCCR1B = _BV(WGM12) | keyed.tone.clockSelect;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE)
    {
        const uint32_t earliest = ticks + 1;
        startTick = static_cast<int32_t>(start - earliest) < 0 ? earliest : start;
        edgeAt[0] = startTick + down;
        edgeAt[1] = startTick + up;
        edgeHead = 0;
        edgeCount = 2;
        lastEdgeQueued = false;
        keyDown = false;
        active = true;
    }
}

void keyingService()
{
    if (active)
        queueEdges();
}

bool keyingBusy() { return active; }

bool lastKeyUp(uint32_t& tick)
{
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) { tick = lastUp; }
    return soundedOnce;
}

} // namespace keyer
} // namespace zpt

ISR(TIMER2_COMPA_vect)
{
    using namespace zpt::keyer;
    const uint32_t now = ticks + 1;
    ticks = now;
    if (!active)
        return;
    if (edgeCount == 0) {
        // Every edge sounded; the text is over once the main loop has found
        // nothing more in it.
        if (lastEdgeQueued) {
            soundedOnce = true;
            active = false;
        }
        return;
    }
    const uint8_t head = edgeHead;
    if (static_cast<int32_t>(now - edgeAt[head]) < 0)
        return;
    if (keyDown) {
        toneOff();
        lastUp = now;
    } else {
        toneOn();
    }
    keyDown = !keyDown;
    edgeHead = static_cast<uint8_t>((head + 1) % edgeSlots);
    edgeCount = static_cast<uint8_t>(edgeCount - 1);
}
