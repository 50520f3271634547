#pragma once

#include <string>

namespace zpt {

// A keyer served inside the program (the software keyer): the port list offers
// it by name, and connecting to it opens the device path it serves, through the
// same port and reader-thread code as a real serial port.
class VirtualPort {
public:
    virtual ~VirtualPort() = default;
    // The name shown in the port list ("SoftKeyer").
    virtual std::string name() const = 0;
    // Starts serving if needed and returns the device path to open
    // (a pseudo-terminal); throws std::runtime_error when it cannot.
    virtual std::string open() = 0;
    // Stops serving; the device path goes away.
    virtual void close() = 0;
};

} // namespace zpt
