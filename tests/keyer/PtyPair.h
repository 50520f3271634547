#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "core/UniqueFd.h"

namespace zpt::test {

// A pseudo-terminal pair: the code under test opens the slave by its path,
// exactly as it opens /dev/ttyUSB0; the test plays the keyer at the master.
// The test keeps its own slave descriptor, to look at the line settings.
class PtyPair {
public:
    PtyPair()
    {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        master_.reset(master);
        slave_.reset(slave);
        path_ = name;
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }

    const std::string& path() const { return path_; }
    int master() const { return master_.get(); }
    int slave() const { return slave_.get(); }

    // The far end goes away, as a pulled cable does.
    void closeMaster() { master_.reset(); }

    termios settings() const
    {
        termios t{};
        ::tcgetattr(slave_.get(), &t);
        return t;
    }

    // Writes all bytes to the master (waiting while the line is full).
    void write(const std::string& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_.get(), bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                throw std::runtime_error("write to the master failed");
            pollfd p{master_.get(), POLLOUT, 0};
            ::poll(&p, 1, 1000);
        }
    }

    // Reads from the master until count bytes came or nothing more comes
    // within the guard time.
    std::string read(std::size_t count, std::chrono::milliseconds guard = std::chrono::milliseconds(5000)) const
    {
        std::string got;
        char buffer[4096];
        while (got.size() < count) {
            pollfd p{master_.get(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(guard.count())) <= 0)
                break;
            const ssize_t n = ::read(master_.get(), buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0 && errno != EAGAIN && errno != EINTR)
                break;
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Waits until the slave side has input to read (what the port will see).
    bool waitForInput(std::chrono::milliseconds guard = std::chrono::milliseconds(5000)) const
    {
        pollfd p{slave_.get(), POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(guard.count())) == 1;
    }

private:
    UniqueFd master_;
    UniqueFd slave_;
    std::string path_;
};

} // namespace zpt::test
