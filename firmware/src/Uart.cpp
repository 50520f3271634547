#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>

#include "Hardware.h"

namespace zpt {
namespace keyer {
namespace {

// Filled by the receive interrupt, emptied by the main loop; at 9600 bit/s a
// byte comes every millisecond, and the loop is never away that long.
constexpr uint8_t ringSize = 64;
volatile char ring[ringSize];
volatile uint8_t ringHead = 0;
volatile uint8_t ringTail = 0;

} // namespace

void uartBegin()
{
    // 9600 bit/s at 16 MHz with double speed: UBRR 207, 0.2 % fast.
    UCSR0A = _BV(U2X0);
    UBRR0H = 0;
    UBRR0L = 207;
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);   // 8 data bits, no parity, 1 stop bit
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

bool uartRead(char& c)
{
    if (ringTail == ringHead)
        return false;
    c = ring[ringTail];
    ringTail = static_cast<uint8_t>((ringTail + 1) % ringSize);
    return true;
}

bool uartPending() { return ringTail != ringHead; }

void uartWrite(const char* flashText)
{
    for (char c = static_cast<char>(pgm_read_byte(flashText)); c != 0;
         c = static_cast<char>(pgm_read_byte(++flashText))) {
        while (!(UCSR0A & _BV(UDRE0))) {
        }
        UDR0 = static_cast<uint8_t>(c);
    }
}

} // namespace keyer
} // namespace zpt

ISR(USART_RX_vect)
{
    using namespace zpt::keyer;
    const char c = static_cast<char>(UDR0);
    const uint8_t next = static_cast<uint8_t>((ringHead + 1) % ringSize);
    if (next != ringTail) {   // a full ring drops the byte; the frame reader copes
        ring[ringHead] = c;
        ringHead = next;
    }
}
