#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/UniqueFd.h"

struct avr_t;
struct avr_irq_t;

namespace zpt::test {

// The keyer's firmware running in a simulated ATmega328P at 16 MHz. Its serial
// line is the far end of a pseudo-terminal: whatever the program writes to
// slavePath() reaches the chip's UART at 9600 bit/s of simulated time, one byte
// per character time like a real line, whether or not the chip keeps up. The tone
// pin (D9), the potentiometer's SPI bytes and the UART's receive interrupts are
// recorded with the simulated cycle. The simulation only moves when run.
class SimulatedKeyer {
public:
    static constexpr double clockHz = 16'000'000.0;

    // A new board: erased EEPROM. Give the EEPROM of an earlier run to power the
    // same board up again.
    explicit SimulatedKeyer(const std::string& elfPath, std::vector<std::uint8_t> eeprom = {});
    ~SimulatedKeyer();
    SimulatedKeyer(const SimulatedKeyer&) = delete;
    SimulatedKeyer& operator=(const SimulatedKeyer&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    // Waits (in real time, at most two seconds) until count more bytes written to
    // the pseudo-terminal have reached the simulation's side of the line.
    bool collect(std::size_t count);
    // Runs the chip for this much simulated time, feeding the line as it goes.
    void runFor(double ms);
    // Runs until every byte collected so far has gone over the line into the UART.
    void deliver();

    double nowMs() const;
    static double msAt(std::uint64_t cycle) { return static_cast<double>(cycle) * 1000.0 / clockHz; }

    struct Edge {
        std::uint64_t cycle;
        bool high;
    };
    struct SpiWrite {
        std::uint64_t cycle;           // when chip select went high again
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Edge>& toneEdges() const { return edges_; }
    const std::vector<SpiWrite>& spiWrites() const { return spi_; }
    // Cycle of each byte's receive interrupt: the byte complete at the UART.
    const std::vector<std::uint64_t>& bytesReceived() const { return received_; }
    const std::string& sentBack() const { return sentBack_; }
    // The longest run of the keying tick's interrupt so far, in cycles from
    // its vector to its return.
    std::uint64_t longestTickInterrupt() const { return longestTick_; }
    std::vector<std::uint8_t> eeprom() const;

private:
    static void onPin(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onChipSelect(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onSpiByte(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onUartByte(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onRxInterrupt(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onTimerIsr(avr_irq_t* irq, std::uint32_t value, void* param);
    static std::uint64_t lineTick(avr_t* avr, std::uint64_t when, void* param);
    void drainPty();

    avr_t* avr_ = nullptr;
    std::vector<void*> elfSymbols_;   // read with the firmware, freed after the chip
    UniqueFd master_;
    UniqueFd slave_;   // held open so the line never hangs up between the program's opens
    std::string slavePath_;
    std::deque<std::uint8_t> line_;
    std::size_t collected_ = 0;
    std::uint64_t cyclesPerByte_ = 0;
    avr_irq_t* uartInput_ = nullptr;

    bool pinHigh_ = false;
    bool chipSelected_ = false;
    std::vector<std::uint8_t> spiBytes_;
    std::vector<Edge> edges_;
    std::vector<SpiWrite> spi_;
    std::vector<std::uint64_t> received_;
    std::string sentBack_;
    std::uint64_t tickEntered_ = 0;
    std::uint64_t longestTick_ = 0;
};

} // namespace zpt::test
