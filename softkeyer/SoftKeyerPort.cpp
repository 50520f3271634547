#include "softkeyer/SoftKeyerPort.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "softkeyer/SoftKeyer.h"

namespace zpt::softkeyer {
namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error("The software keyer " + what + ": " + std::strerror(errno));
}

} // namespace

SoftKeyerPort::SoftKeyerPort(SoftKeyer& keyer, OutputFactory makeOutput)
    : keyer_(keyer), makeOutput_(std::move(makeOutput))
{
}

SoftKeyerPort::~SoftKeyerPort() { close(); }

std::string SoftKeyerPort::open()
{
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return slavePath_;

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        throw systemError("cannot make a pseudo-terminal");
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        const auto error = systemError("cannot make a pseudo-terminal");
        closeFd(master_);
        throw error;
    }
    slavePath_ = name;
    // The keyer holds the slave open itself: with nobody on it, reading the
    // master fails, and the trainer opens and closes the port as it likes.
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (heldSlave_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        const auto error = systemError("cannot open its pseudo-terminal");
        closeFd(heldSlave_);
        closeFd(master_);
        throw error;
    }
    // Raw 9600 8N1 from the start, as the keyer's line is; a program that
    // opens the port without setting it up still gets its bytes unchanged.
    termios line{};
    if (::tcgetattr(heldSlave_, &line) == 0) {
        ::cfmakeraw(&line);
        ::cfsetispeed(&line, B9600);
        ::cfsetospeed(&line, B9600);
        line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB)) | CS8 | CLOCAL | CREAD;
        ::tcsetattr(heldSlave_, TCSANOW, &line);
    }

    output_ = makeOutput_();
    if (output_)
        output_->start(keyer_);
    thread_ = std::thread([this] { serve(); });
    return slavePath_;
}

void SoftKeyerPort::serve()
{
    char buffer[4096];
    pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN) {
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) {
                keyer_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            } else if (got < 0 && errno != EINTR && errno != EAGAIN) {
                return;
            }
        } else if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            return;
        }
    }
}

void SoftKeyerPort::close()
{
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const auto written = ::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    if (output_)
        output_->stop();
    output_.reset();
    closeFd(stopPipe_[0]);
    closeFd(stopPipe_[1]);
    closeFd(heldSlave_);
    closeFd(master_);
    slavePath_.clear();
}

} // namespace zpt::softkeyer
