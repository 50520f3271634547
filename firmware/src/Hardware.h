#pragma once

// The keyer's thin drivers: the serial line, the tone timer, the keying tick,
// the potentiometer, the EEPROM and the watchdog. Everything that decides what
// to sound lives in morse/ and is tested on the host.
#include <stdint.h>

#include "morse/CallerRules.h"

namespace zpt {
namespace keyer {

// The longest command the keyer reads, "<" and ">" not counted: more than the
// 120 characters of the trainer's longest command.
constexpr uint8_t frameCapacity = 128;

// Keying tick: 4 kHz from Timer2, a quarter of a millisecond.
constexpr uint32_t tickRate = 4000;
constexpr uint32_t ticksFromMs(uint32_t ms) { return ms * (tickRate / 1000); }

// Serial line, 9600 bit/s 8N1, received by interrupt into a ring buffer.
void uartBegin();
// The next byte received; lost is true when bytes were lost on the line just
// before it (the ring was full, or the UART saw a frame error or an overrun),
// so the frame in progress cannot be trusted.
bool uartRead(char& c, bool& lost);
bool uartPending();
// Sends a text kept in flash (PSTR) from the transmit interrupt, so the main
// loop never waits for the line; a reply while another is still going out is
// dropped (the trainer reads none of them).
void uartReply(const char* flashText);

// Tone on D9 (OC1A) from Timer1; 0 from toneTop() means the pitch cannot be made.
struct ToneSetting {
    uint16_t top = 0;
    uint8_t clockSelect = 0;
};
ToneSetting toneSetting(uint16_t hz);

// What the keying interrupt sounds: the text (once or twice), its speed and pitch.
struct Keyed {
    morse::RepeatedText text;
    uint8_t wpm = 20;
    ToneSetting tone;
};
void keyingBegin();
uint32_t ticksNow();
// Starts keying at the given tick (at least the next one). The text must stay
// where it is until keyingBusy() is false.
void startKeying(const Keyed& keyed, uint32_t startTick);
// Works out the next edges ahead of the interrupt; called from the main loop.
void keyingService();
bool keyingBusy();
// The tick of the last key-up, and whether anything has sounded since power-up.
bool lastKeyUp(uint32_t& tick);

// MCP41010 on SPI: CS D10, SI D11, SCK D13.
void potentiometerBegin();
void setPotentiometer(uint8_t wiper);

// The calibrated range, kept in EEPROM; an erased or damaged EEPROM gives the
// defaults, bottom 0 and top 255.
struct LevelRange {
    uint8_t top = 255;
    uint8_t bottom = 0;
};
LevelRange loadLevels();
// Asks for the range to be stored once the level commands have stopped.
void storeLevelsLater(const LevelRange& range, uint32_t now);
// Writes what is due a byte at a time, never waiting for the EEPROM; called
// from the main loop.
void levelsService(uint32_t now);

// The watchdog restarts a keyer that hangs.
void watchdogBegin();
void watchdogKick();

} // namespace keyer
} // namespace zpt
