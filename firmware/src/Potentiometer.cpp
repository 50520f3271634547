#include <avr/eeprom.h>
#include <avr/io.h>

#include "Hardware.h"

namespace zpt {
namespace keyer {
namespace {

// The range is kept twice in EEPROM, each copy a sequence number, the top,
// the bottom and a check byte. A store overwrites the older copy, so a power
// loss part way through spoils only the copy being written and the other still
// holds the range before it. An erased chip reads 0xFF everywhere, which fails
// the check. (The first copy sits where earlier keyers kept their one copy,
// whose marker byte reads as its sequence number.)
struct Copy {
    uint8_t sequence;
    uint8_t top;
    uint8_t bottom;
    uint8_t check;
};
constexpr uint8_t copies = 2;

uint8_t check(uint8_t sequence, uint8_t top, uint8_t bottom)
{
    return static_cast<uint8_t>(~(sequence + top + 3 * bottom));
}

uint8_t* address(uint8_t copy, uint8_t byte) { return reinterpret_cast<uint8_t*>(copy * sizeof(Copy) + byte); }

Copy readCopy(uint8_t copy)
{
    Copy c;
    c.sequence = eeprom_read_byte(address(copy, 0));
    c.top = eeprom_read_byte(address(copy, 1));
    c.bottom = eeprom_read_byte(address(copy, 2));
    c.check = eeprom_read_byte(address(copy, 3));
    return c;
}

bool valid(const Copy& c) { return c.check == check(c.sequence, c.top, c.bottom); }

// The newer of two sequence numbers, counting on round past 255.
bool newer(uint8_t a, uint8_t b) { return static_cast<int8_t>(a - b) > 0; }

// A store waits until no level command has come for this long: a calibration
// sends one a second or so, and each would otherwise wear the EEPROM.
constexpr uint32_t quietTicks = ticksFromMs(5000);

uint8_t pending[sizeof(Copy)];
uint8_t pendingCopy = 0;
uint8_t pendingByte = sizeof(Copy);   // nothing being written
bool due = false;
uint32_t changedAt = 0;
LevelRange wanted;
uint8_t newestSequence = 0;
uint8_t newestCopy = copies;   // none valid

void spiSend(uint8_t byte)
{
    SPDR = byte;
    while (!(SPSR & _BV(SPIF))) {
    }
}

} // namespace

void potentiometerBegin()
{
    // CS (D10, PB2) high, SI (D11, PB3) and SCK (D13, PB5) outputs; SPI master,
    // mode 0, 1 MHz.
    PORTB |= _BV(PORTB2);
    DDRB |= _BV(DDB2) | _BV(DDB3) | _BV(DDB5);
    SPCR = _BV(SPE) | _BV(MSTR) | _BV(SPR0);
}

void setPotentiometer(uint8_t wiper)
{
    PORTB &= static_cast<uint8_t>(~_BV(PORTB2));
    spiSend(0x11);   // write data, potentiometer 0
    spiSend(wiper);
    PORTB |= _BV(PORTB2);
}

LevelRange loadLevels()
{
    LevelRange range;
    for (uint8_t i = 0; i < copies; ++i) {
        const Copy c = readCopy(i);
        if (!valid(c) || (newestCopy < copies && !newer(c.sequence, newestSequence)))
            continue;
        newestCopy = i;
        newestSequence = c.sequence;
        range.top = c.top;
        range.bottom = c.bottom;
    }
    wanted = range;
    return range;
}

void storeLevelsLater(const LevelRange& range, uint32_t now)
{
    wanted = range;
    due = true;
    changedAt = now;
}

void levelsService(uint32_t now)
{
    if (pendingByte == sizeof(Copy)) {
        if (!due || now - changedAt < quietTicks)
            return;
        due = false;
        // Into the copy that does not hold the newest range.
        pendingCopy = newestCopy == 0 ? 1 : 0;
        const uint8_t sequence = static_cast<uint8_t>(newestSequence + 1);
        pending[0] = sequence;
        pending[1] = wanted.top;
        pending[2] = wanted.bottom;
        pending[3] = check(sequence, wanted.top, wanted.bottom);
        pendingByte = 0;
    }
    // One byte whenever the EEPROM is free: the loop never waits the 3.4 ms of
    // a write. The check byte goes last, so it seals the copy.
    if (!eeprom_is_ready())
        return;
    eeprom_update_byte(address(pendingCopy, pendingByte), pending[pendingByte]);
    if (++pendingByte == sizeof(Copy)) {
        newestCopy = pendingCopy;
        newestSequence = pending[0];
    }
}

} // namespace keyer
} // namespace zpt
