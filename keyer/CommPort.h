#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/UniqueFd.h"

namespace zpt {

// What a keyer port operation was doing when it failed.
enum class CommErrorCode : std::uint8_t {
    BaudRate = 1,
    StopBits = 3,
    Parity = 4,
    DataBits = 5,
    NameWhileOpen = 6,
    NotOpen = 7,
    Open = 8,
    Write = 9,
    Read = 10,
    Close = 11,
    ReadSettings = 14,
    ApplySettings = 15,
    QueueSizes = 16,
    TimeOuts = 17,
    BytesWaiting = 18,
};

// A failed keyer port operation: the operation's code and the system's error
// number at the moment of the failure. Whoever catches it chooses the words;
// what() gives plain ones for the general error display.
class ECommError : public std::exception {
public:
    ECommError(CommErrorCode code, int systemError);
    CommErrorCode code() const { return code_; }
    int systemError() const { return systemError_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    CommErrorCode code_;
    int systemError_;
    std::string text_;
};

// The system's reason for an error number, in its own words ("Permission denied").
std::string systemReason(int systemError);

// True for the error numbers of a device that went away (cable pulled, far end
// of a pseudo-terminal closed).
bool deviceGone(int systemError);

enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBits : std::uint8_t { One = 0, OneAndHalf = 1, Two = 2 };

// The device path for a port name: a name below /dev ("ttyUSB0") or a full path.
std::string devicePath(const std::string& portName);

// One serial device with its line settings. Opening takes it for this program
// alone and keeps the settings the device had; closing gives them back. Only
// baud rate, data bits, parity and stop bits are chosen here; flow control,
// modem lines and special characters stay as the device had them.
class TCommPort {
public:
    TCommPort() = default;
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    void setPortName(const std::string& name);
    const std::string& portName() const { return portName_; }

    void setBaudRate(std::uint32_t baud);
    void setDataBits(std::uint8_t bits);
    void setParity(Parity parity);
    void setStopBits(StopBits stopBits);
    std::uint32_t baudRate() const { return baud_; }
    std::uint8_t dataBits() const { return dataBits_; }
    Parity parity() const { return parity_; }
    StopBits stopBits() const { return stopBits_; }

    void open();
    void close();
    bool isOpen() const { return fd_.valid(); }

    // Writes the whole text in one go; false for an empty text.
    bool writeText(const std::string& text);
    // Reads up to count bytes of what has arrived; the number read.
    std::size_t readBytes(char* buffer, std::size_t count);
    // Bytes in the input queue.
    std::size_t bytesWaiting();

    // Reads return what has arrived once no byte follows within this gap...
    static constexpr std::chrono::milliseconds readInterval{15};
    // ...and writes and reads give up after this plus 1 ms per byte.
    static constexpr std::chrono::milliseconds totalTimeOut{250};

private:
    void applyWorking();
    template <typename T>
    void setLineItem(T& item, T value, CommErrorCode code);
    void releaseDevice();

    std::string portName_ = "ttyS0";
    std::uint32_t baud_ = 9600;
    std::uint8_t dataBits_ = 8;
    Parity parity_ = Parity::None;
    StopBits stopBits_ = StopBits::One;
    UniqueFd fd_;
    termios saved_{};
};

} // namespace zpt
