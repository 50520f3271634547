#include "keyer/CommPort.h"

#include "keyer/ArbitraryBaud.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace zpt {
namespace {

using Clock = std::chrono::steady_clock;

const char* operationText(CommErrorCode code)
{
    switch (code) {
    case CommErrorCode::BaudRate: return "The serial port refused the baud rate";
    case CommErrorCode::StopBits: return "The serial port refused the stop bits";
    case CommErrorCode::Parity: return "The serial port refused the parity";
    case CommErrorCode::DataBits: return "The serial port refused the data bits";
    case CommErrorCode::NameWhileOpen: return "The port cannot be renamed while it is open";
    case CommErrorCode::NotOpen: return "The serial port is not open";
    case CommErrorCode::Open: return "The serial port could not be opened";
    case CommErrorCode::Write: return "Writing to the serial port failed";
    case CommErrorCode::Read: return "Reading from the serial port failed";
    case CommErrorCode::Close: return "The serial port could not be closed";
    case CommErrorCode::ReadSettings: return "The serial port's line settings could not be read";
    case CommErrorCode::ApplySettings: return "The serial port's line settings could not be set";
    case CommErrorCode::QueueSizes: return "The serial port's queue sizes could not be set";
    case CommErrorCode::TimeOuts: return "The serial port's time-outs could not be set";
    case CommErrorCode::BytesWaiting: return "The serial port could not be asked for waiting bytes";
    }
    return "The serial port failed";
}

// The speed constant for a rate, or B0 when the system has none for it (B0
// would hang the line up, so it is never applied).
speed_t speedFor(std::uint32_t baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return B0;
    }
}

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

ECommError::ECommError(CommErrorCode code, int systemError)
    : code_(code), systemError_(systemError), text_(operationText(code))
{
    if (systemError != 0)
        text_ += ": " + systemReason(systemError);
    text_ += ".";
}

std::string systemReason(int systemError)
{
    char buffer[256];
    return strerror_r(systemError, buffer, sizeof buffer);
}

bool deviceGone(int systemError)
{
    return systemError == EIO || systemError == ENXIO || systemError == ENODEV;
}

std::string devicePath(const std::string& portName)
{
    if (!portName.empty() && portName.front() == '/')
        return portName;
    return "/dev/" + portName;
}

TCommPort::~TCommPort()
{
    try {
        close();
    } catch (const ECommError&) {
        // The device is released either way; a device that is gone cannot take
        // its old settings back.
    }
}

void TCommPort::setPortName(const std::string& name)
{
    if (isOpen())
        throw ECommError(CommErrorCode::NameWhileOpen, EBUSY);
    portName_ = name;
}

template <typename T>
void TCommPort::setLineItem(T& item, T value, CommErrorCode code)
{
    const T previous = item;
    item = value;
    if (!isOpen())
        return;
    try {
        applyWorking();
    } catch (const ECommError& e) {
        item = previous;
        try {
            applyWorking();
        } catch (const ECommError&) {
            // The device keeps whatever it took; the refusal below is what counts.
        }
        throw ECommError(code, e.systemError());
    }
}

void TCommPort::setBaudRate(std::uint32_t baud) { setLineItem(baud_, baud, CommErrorCode::BaudRate); }
void TCommPort::setDataBits(std::uint8_t bits) { setLineItem(dataBits_, bits, CommErrorCode::DataBits); }
void TCommPort::setParity(Parity parity) { setLineItem(parity_, parity, CommErrorCode::Parity); }
void TCommPort::setStopBits(StopBits stopBits) { setLineItem(stopBits_, stopBits, CommErrorCode::StopBits); }

// The device's own settings with the four chosen items put in. The bytes pass
// untouched, as a serial line carries them: no echo, no line editing, no
// translation of carriage returns (a pseudo-terminal starts out in line mode).
// No XON/XOFF either: a terminal starts with it on, and one 0x13 from the keyer
// would then hold every later command until the write times out; the program
// never listens to the keyer, so nothing of it may stop our writes.
void TCommPort::applyWorking()
{
    termios t = saved_;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);

    // A rate without a speed constant of its own (14400, 28800, 56000) is asked
    // for by number once the rest is set.
    const speed_t speed = speedFor(baud_);
    if (baud_ == 0)
        throw ECommError(CommErrorCode::ApplySettings, EINVAL);
    if (speed != B0) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }

    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    switch (dataBits_) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    case 8: t.c_cflag |= CS8; break;
    default: throw ECommError(CommErrorCode::ApplySettings, EINVAL);
    }

    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
    switch (parity_) {
    case Parity::None: break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    case Parity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    default: throw ECommError(CommErrorCode::ApplySettings, EINVAL);
    }

    // A UART sends one and a half stop bits for 5 data bits when asked for two.
    if (stopBits_ == StopBits::One)
        t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    else
        t.c_cflag |= CSTOPB;

    if (::tcsetattr(fd_.get(), TCSANOW, &t) != 0)
        throw ECommError(CommErrorCode::ApplySettings, errno);
    if (speed == B0) {
        if (const int error = setArbitraryBaudRate(fd_.get(), baud_))
            throw ECommError(CommErrorCode::ApplySettings, error);
    }

    // A driver may take the call and quietly keep a value it cannot do (a
    // pseudo-terminal keeps 8 data bits); what the device shows is what counts.
    termios applied{};
    if (::tcgetattr(fd_.get(), &applied) != 0)
        throw ECommError(CommErrorCode::ApplySettings, errno);
    const tcflag_t chosen = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    if ((applied.c_cflag & chosen) != (t.c_cflag & chosen))
        throw ECommError(CommErrorCode::ApplySettings, EINVAL);
    if (speed != B0 ? cfgetospeed(&applied) != speed : deviceBaudRate(fd_.get()) != baud_)
        throw ECommError(CommErrorCode::ApplySettings, EINVAL);
}

void TCommPort::open()
{
    if (isOpen())
        return;
    if (portName_.empty())
        throw ECommError(CommErrorCode::Open, ENOENT);

    // Non-blocking, so a modem line without carrier cannot hold the open; the
    // time-outs below are kept with poll.
    UniqueFd fd(::open(devicePath(portName_).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        throw ECommError(CommErrorCode::Open, errno);

    termios settings{};
    if (::tcgetattr(fd.get(), &settings) != 0)
        throw ECommError(CommErrorCode::ReadSettings, errno);

    // TIOCEXCL keeps later openers out; the lock finds programs that already
    // hold the device and lock it the same way.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        throw ECommError(CommErrorCode::Open, errno == EWOULDBLOCK ? EBUSY : errno);
    if (::ioctl(fd.get(), TIOCEXCL) != 0)
        throw ECommError(CommErrorCode::Open, errno);

    saved_ = settings;
    fd_ = std::move(fd);
    try {
        applyWorking();
    } catch (const ECommError& e) {
        releaseDevice();
        throw ECommError(CommErrorCode::ApplySettings, e.systemError());
    }
    // A pseudo-terminal keeps what was written while nobody listened; the
    // keyer's old chatter is not ours.
    ::tcflush(fd_.get(), TCIFLUSH);
}

void TCommPort::releaseDevice()
{
    ::ioctl(fd_.get(), TIOCNXCL);
    fd_.reset();
}

void TCommPort::close()
{
    if (!isOpen())
        return;
    ::ioctl(fd_.get(), TIOCNXCL);
    if (::tcsetattr(fd_.get(), TCSANOW, &saved_) != 0) {
        const int error = errno;
        fd_.reset();
        throw ECommError(CommErrorCode::ApplySettings, error);
    }
    if (fd_.reset() != 0)
        throw ECommError(CommErrorCode::Close, errno);
}

bool TCommPort::writeText(const std::string& text)
{
    if (!isOpen())
        throw ECommError(CommErrorCode::NotOpen, EBADF);
    if (text.empty())
        return false;
    const auto deadline = Clock::now() + totalTimeOut + std::chrono::milliseconds(text.size());
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_.get(), text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            throw ECommError(CommErrorCode::Write, errno);
        pollfd p{fd_.get(), POLLOUT, 0};
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            throw ECommError(CommErrorCode::Write, ETIMEDOUT);
        if (::poll(&p, 1, left) < 0 && errno != EINTR)
            throw ECommError(CommErrorCode::Write, errno);
    }
    return true;
}

std::size_t TCommPort::readBytes(char* buffer, std::size_t count)
{
    if (!isOpen())
        throw ECommError(CommErrorCode::NotOpen, EBADF);
    const auto deadline = Clock::now() + totalTimeOut + std::chrono::milliseconds(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd_.get(), buffer + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            // End of file on a terminal: it was hung up.
            if (got == 0)
                throw ECommError(CommErrorCode::Read, EIO);
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            throw ECommError(CommErrorCode::Read, errno);
        int wait = millisecondsLeft(deadline);
        if (got > 0 && wait > static_cast<int>(readInterval.count()))
            wait = static_cast<int>(readInterval.count());
        if (wait == 0)
            break;
        pollfd p{fd_.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR)
            throw ECommError(CommErrorCode::Read, errno);
        if (ready == 0)
            break;
    }
    return got;
}

std::size_t TCommPort::bytesWaiting()
{
    if (!isOpen())
        throw ECommError(CommErrorCode::NotOpen, EBADF);
    // A device that went away answers the count with 0 for ever; the hang-up
    // shows in poll.
    pollfd p{fd_.get(), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        throw ECommError(CommErrorCode::BytesWaiting, errno);
    if (p.revents & POLLNVAL)
        throw ECommError(CommErrorCode::BytesWaiting, EBADF);
    if (p.revents & (POLLHUP | POLLERR))
        throw ECommError(CommErrorCode::BytesWaiting, EIO);
    int waiting = 0;
    if (::ioctl(fd_.get(), FIONREAD, &waiting) != 0)
        throw ECommError(CommErrorCode::BytesWaiting, errno);
    return waiting < 0 ? 0 : static_cast<std::size_t>(waiting);
}

} // namespace zpt
