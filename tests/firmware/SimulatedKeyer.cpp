#include "firmware/SimulatedKeyer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include <simavr/avr_eeprom.h>
#include <simavr/avr_ioport.h>
#include <simavr/avr_spi.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_interrupts.h>
#include <simavr/sim_irq.h>

namespace zpt::test {
namespace {

constexpr std::size_t eepromSize = 1024;
constexpr int usartRxVector = 18;   // USART_RX_vect of the ATmega328P
constexpr int timer2CompareVector = 7;   // TIMER2_COMPA_vect, the keying tick
constexpr double baud = 9600.0;

// The simulation fast-forwards through the chip's sleep instead of waiting in
// real time.
void noSleep(avr_t*, avr_cycle_count_t) {}

} // namespace

SimulatedKeyer::SimulatedKeyer(const std::string& elfPath, std::vector<std::uint8_t> eeprom)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    master_ = UniqueFd(master);
    slave_ = UniqueFd(slave);
    slavePath_ = name;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    elf_firmware_t firmware{};
    if (elf_read_firmware(elfPath.c_str(), &firmware) != 0)
        throw std::runtime_error("cannot read the firmware " + elfPath);
    avr_ = avr_make_mcu_by_name("atmega328p");
    if (!avr_)
        throw std::runtime_error("simavr has no atmega328p");
    avr_init(avr_);
    avr_->frequency = static_cast<std::uint32_t>(clockHz);
    avr_->sleep = noSleep;
    avr_load_firmware(avr_, &firmware);
    // The chip has its own copy of the code now; the symbols may still be
    // looked at while it runs.
    std::free(firmware.flash);
    std::free(firmware.eeprom);
    std::free(firmware.fuse);
    std::free(firmware.lockbits);
    for (std::uint32_t i = 0; i < firmware.symbolcount; ++i)
        elfSymbols_.push_back(firmware.symbol[i]);
    elfSymbols_.push_back(firmware.symbol);

    eeprom.resize(eepromSize, 0xFF);   // an erased chip reads 0xFF
    avr_eeprom_desc_t desc{eeprom.data(), 0, static_cast<std::uint32_t>(eeprom.size())};
    avr_ioctl(avr_, AVR_IOCTL_EEPROM_SET, &desc);

    std::uint32_t flags = 0;
    avr_ioctl(avr_, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~static_cast<std::uint32_t>(AVR_UART_FLAG_POLL_SLEEP | AVR_UART_FLAG_STDIO);
    avr_ioctl(avr_, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);

    uartInput_ = avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    avr_irq_register_notify(avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), onUartByte, this);
    avr_irq_register_notify(avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ('B'), 1), onPin, this);
    avr_irq_register_notify(avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ('B'), 2), onChipSelect, this);
    avr_irq_t* spi = avr_io_getirq(avr_, AVR_IOCTL_SPI_GETIRQ(0), SPI_IRQ_OUTPUT);
    if (!spi)
        throw std::runtime_error("simavr has no SPI on this chip");
    avr_irq_register_notify(spi, onSpiByte, this);
    avr_irq_register_notify(avr_get_interrupt_irq(avr_, usartRxVector) + AVR_INT_IRQ_PENDING, onRxInterrupt, this);
    avr_irq_register_notify(avr_get_interrupt_irq(avr_, timer2CompareVector) + AVR_INT_IRQ_RUNNING, onTimerIsr, this);

    // One byte on the line per character time, at a steady pace that never
    // waits for the chip. simavr's UART takes eleven bit times for each byte it
    // receives, one more than 8N1 needs; fed any faster its own 64-byte input
    // buffer, which no real chip has, would overflow on a long burst. So the
    // line runs as 9600 bit/s with a second stop bit.
    cyclesPerByte_ = static_cast<std::uint64_t>(clockHz * 11.0 / baud + 0.5);
    avr_cycle_timer_register(avr_, cyclesPerByte_, lineTick, this);
}

SimulatedKeyer::~SimulatedKeyer()
{
    if (avr_) {
        avr_terminate(avr_);
        std::free(avr_);
    }
    for (void* p : elfSymbols_)
        std::free(p);
}

void SimulatedKeyer::drainPty()
{
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        line_.insert(line_.end(), buffer, buffer + n);
        collected_ += static_cast<std::size_t>(n);
    }
}

bool SimulatedKeyer::collect(std::size_t count)
{
    const std::size_t goal = collected_ + count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        drainPty();
        if (collected_ >= goal)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pollfd p{master_.get(), POLLIN, 0};
        ::poll(&p, 1, 20);
    }
}

void SimulatedKeyer::runFor(double ms)
{
    const auto target = avr_->cycle + static_cast<std::uint64_t>(ms * clockHz / 1000.0);
    while (avr_->cycle < target) {
        const int state = avr_run(avr_);
        if (state == cpu_Done || state == cpu_Crashed)
            throw std::runtime_error("the simulated keyer stopped");
    }
}

void SimulatedKeyer::deliver()
{
    while (!line_.empty())
        runFor(0.5);
    runFor(msAt(cyclesPerByte_));   // the last byte's bits
}

double SimulatedKeyer::nowMs() const { return msAt(avr_->cycle); }

std::vector<std::uint8_t> SimulatedKeyer::eeprom() const
{
    std::vector<std::uint8_t> copy(eepromSize);
    avr_eeprom_desc_t desc{copy.data(), 0, static_cast<std::uint32_t>(copy.size())};
    avr_ioctl(avr_, AVR_IOCTL_EEPROM_GET, &desc);
    // The ioctl hands out a pointer to the chip's own memory.
    if (desc.ee && desc.ee != copy.data())
        copy.assign(desc.ee, desc.ee + copy.size());
    return copy;
}

std::uint64_t SimulatedKeyer::lineTick(avr_t*, std::uint64_t when, void* param)
{
    auto* self = static_cast<SimulatedKeyer*>(param);
    self->drainPty();
    // The far end never waits for the chip: a real line has no flow control.
    if (!self->line_.empty()) {
        const std::uint8_t byte = self->line_.front();
        self->line_.pop_front();
        avr_raise_irq(self->uartInput_, byte);
    }
    return when + self->cyclesPerByte_;
}

void SimulatedKeyer::onPin(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<SimulatedKeyer*>(param);
    const bool high = value != 0;
    if (high != self->pinHigh_) {
        self->pinHigh_ = high;
        self->edges_.push_back({self->avr_->cycle, high});
    }
}

void SimulatedKeyer::onChipSelect(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<SimulatedKeyer*>(param);
    const bool selected = value == 0;
    if (self->chipSelected_ && !selected) {
        self->spi_.push_back({self->avr_->cycle, self->spiBytes_});
        self->spiBytes_.clear();
    }
    self->chipSelected_ = selected;
}

void SimulatedKeyer::onSpiByte(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<SimulatedKeyer*>(param);
    if (self->chipSelected_)
        self->spiBytes_.push_back(static_cast<std::uint8_t>(value));

}

void SimulatedKeyer::onUartByte(avr_irq_t*, std::uint32_t value, void* param)
{
    static_cast<SimulatedKeyer*>(param)->sentBack_.push_back(static_cast<char>(value));
}

void SimulatedKeyer::onRxInterrupt(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<SimulatedKeyer*>(param);
    if (value)
        self->received_.push_back(self->avr_->cycle);
}

void SimulatedKeyer::onTimerIsr(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<SimulatedKeyer*>(param);
    if (value) {
        self->tickEntered_ = self->avr_->cycle;
        return;
    }
    const std::uint64_t length = self->avr_->cycle - self->tickEntered_;
    if (length > self->longestTick_)
        self->longestTick_ = length;
}

} // namespace zpt::test
