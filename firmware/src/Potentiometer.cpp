#include <avr/eeprom.h>
#include <avr/io.h>

#include "Hardware.h"

namespace zpt {
namespace keyer {
namespace {

// EEPROM layout: a marker, the top, the bottom and a check byte. An erased
// chip reads 0xFF everywhere, which fails the marker.
constexpr uint8_t marker = 0x5A;
uint8_t* const markerAddress = reinterpret_cast<uint8_t*>(0);
uint8_t* const topAddress = reinterpret_cast<uint8_t*>(1);
uint8_t* const bottomAddress = reinterpret_cast<uint8_t*>(2);
uint8_t* const checkAddress = reinterpret_cast<uint8_t*>(3);

uint8_t check(uint8_t top, uint8_t bottom) { return static_cast<uint8_t>(~(marker + top + 3 * bottom)); }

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
    const uint8_t top = eeprom_read_byte(topAddress);
    const uint8_t bottom = eeprom_read_byte(bottomAddress);
    if (eeprom_read_byte(markerAddress) == marker && eeprom_read_byte(checkAddress) == check(top, bottom)) {
        range.top = top;
        range.bottom = bottom;
    }
    return range;
}

void storeLevels(const LevelRange& range)
{
    eeprom_update_byte(markerAddress, marker);
    eeprom_update_byte(topAddress, range.top);
    eeprom_update_byte(bottomAddress, range.bottom);
    eeprom_update_byte(checkAddress, check(range.top, range.bottom));
}

} // namespace keyer
} // namespace zpt
