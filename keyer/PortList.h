#pragma once

#include <string>
#include <vector>

namespace zpt {

// Where the serial ports of the machine are found.
struct PortSources {
    std::string deviceDir = "/dev";
    // The kernel's view of the terminals, which tells a UART with hardware
    // behind it from one of the phantom ttyS nodes.
    std::string ttyClassDir = "/sys/class/tty";
    // One device path a line (a pseudo-terminal made with socat, say); may be absent.
    std::string extraPortsFile;
};

// The name of the file beside the program that lists extra device paths.
inline constexpr const char* extraPortsFileName = "ExtraPorts.txt";

// Appends the serial ports present: USB serial adapters (ttyUSB*), boards
// that speak USB serial themselves (ttyACM*), on-board UARTs with hardware
// behind them (ttyS*), Bluetooth serial (rfcomm*), then the existing paths of
// the extra ports file. A USB device with a stable name in udev's
// "serial/by-id" folder below the device folder (vendor, product and serial
// number) is listed by that path, so a keyer that
// comes back as ttyACM1 after a replug is still the port stored; other names
// below the device folder are given without it; extra paths as written.
// Returns the number appended, or -1 (the list unchanged) when the device
// folder cannot be read.
int enumeratePorts(std::vector<std::string>& list, const PortSources& sources = {});

// What the port list shows for a port: a stable name as its last part with
// the device it points to now ("usb-Maker_Board_1234-if00 (ttyACM1)"); any
// other name as it is.
std::string portCaption(const std::string& portName);

// True when both names lead to the same device (a stored "ttyACM0" and the
// stable name that points to it).
bool samePortDevice(const std::string& a, const std::string& b);

// Sorts port names as text without regard to letter case.
void sortPortNames(std::vector<std::string>& names);

} // namespace zpt
