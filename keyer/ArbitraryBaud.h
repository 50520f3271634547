#pragma once

#include <cstdint>
#include <optional>

namespace zpt {

// Rates such as 14400, 28800 and 56000 have no speed constant of their own;
// Linux takes them as a number (termios2 with BOTHER). Both return 0 or the
// system's error number; the rate a device shows is what it really runs at.
int setArbitraryBaudRate(int fd, std::uint32_t baud);
std::optional<std::uint32_t> deviceBaudRate(int fd);

} // namespace zpt
