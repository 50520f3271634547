#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>

#include "Hardware.h"

namespace zpt {
namespace keyer {
namespace {

// Filled by the receive interrupt, emptied by the main loop; at 9600 bit/s a
// byte comes every millisecond, and the loop never waits long.
constexpr uint8_t ringSize = 64;
volatile char ring[ringSize];
// One bit a slot: bytes were lost on the line before this one.
volatile uint8_t lostBefore[ringSize / 8];
volatile uint8_t ringHead = 0;
volatile uint8_t ringTail = 0;
volatile bool losing = false;   // a byte was lost and no later one stored yet

// The reply going out: the next byte in flash, or none.
const char* volatile replyNext = nullptr;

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

bool uartRead(char& c, bool& lost)
{
    const uint8_t tail = ringTail;
    if (tail == ringHead)
        return false;
    c = ring[tail];
    const uint8_t bit = static_cast<uint8_t>(1u << (tail & 7));
    lost = (lostBefore[tail >> 3] & bit) != 0;
    ringTail = static_cast<uint8_t>((tail + 1) % ringSize);
    return true;
}

bool uartPending() { return ringTail != ringHead; }

void uartReply(const char* flashText)
{
    if (replyNext != nullptr)
        return;
    replyNext = flashText;
    UCSR0B |= _BV(UDRIE0);
}

} // namespace keyer
} // namespace zpt

ISR(USART_RX_vect)
{
    using namespace zpt::keyer;
    // The status belongs to the byte in UDR0, so it is read first. A frame error
    // is a damaged byte; an overrun means one before it never reached us.
    const uint8_t status = UCSR0A;
    const char c = static_cast<char>(UDR0);
    if (status & _BV(DOR0))
        losing = true;
    if (status & _BV(FE0)) {
        losing = true;
        return;
    }
    const uint8_t head = ringHead;
    const uint8_t next = static_cast<uint8_t>((head + 1) % ringSize);
    if (next == ringTail) {   // the ring is full: this byte is lost
        losing = true;
        return;
    }
    ring[head] = c;
    const uint8_t bit = static_cast<uint8_t>(1u << (head & 7));
    if (losing)
        lostBefore[head >> 3] |= bit;
    else
        lostBefore[head >> 3] &= static_cast<uint8_t>(~bit);
    losing = false;
    ringHead = next;
}

ISR(USART_UDRE_vect)
{
    using namespace zpt::keyer;
    const char* next = replyNext;
    const char c = static_cast<char>(pgm_read_byte(next));
    if (c == 0) {
        UCSR0B &= static_cast<uint8_t>(~_BV(UDRIE0));
        replyNext = nullptr;
        return;
    }
    UDR0 = static_cast<uint8_t>(c);
    replyNext = next + 1;
}
