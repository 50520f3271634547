/*
 * Exercises TCommPort against a real pseudo-terminal pair. The fixture points the port at the
 * pair's path, and each test drives open, write, read and close. It then checks the result through
 * the device's termios settings or through what the far end reads. Tests that need the device in a
 * particular state set its termios before calling open, so SetUp only names the port. Failures are
 * checked through ECommError, whose code names the step that failed and whose systemError carries
 * the errno; failureOf turns a thrown error into a value to compare. Exclusive use is checked
 * within the process and also from a forked child.
 */
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "fakes/TempFolder.h"
#include "keyer/ArbitraryBaud.h"
#include "keyer/CommPort.h"
#include "keyer/PtyPair.h"

namespace zpt {
namespace {

using test::PtyPair;

// Runs the action and hands back the ECommError it throws. If nothing is thrown, the test is
// marked failed and an Open error with system error 0 is returned, so the caller's own checks can
// still run.
ECommError failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ECommError& e) {
        return e;
    }
    ADD_FAILURE() << "no ECommError";
    return ECommError(CommErrorCode::Open, 0);
}

// Each test gets a fresh pseudo-terminal and a port that only knows its path. Open is left to the
// test so it can first put the device into a chosen state.
struct CommPortFixture : ::testing::Test {
    PtyPair pty;
    TCommPort port;
    void SetUp() override { port.setPortName(pty.path()); }
};

TEST_F(CommPortFixture, everyByteValueArrivesAtTheFarEndExactly)
{
    port.open();
    std::string all;
    // All 256 byte values must come through unchanged, including NUL and the control characters a
    // cooked terminal would act on; this only holds if open puts the line into raw mode.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const std::string command = "<M,CQ TEST,600,25,127,>";
    EXPECT_TRUE(port.writeText(command));
    EXPECT_TRUE(port.writeText(all));
    EXPECT_EQ(pty.read(command.size() + all.size()), command + all);
}

TEST_F(CommPortFixture, anEmptyTextWritesNothing)
{
    port.open();
    // An empty text returns false and sends nothing, so the one-byte read below sees the carriage
    // return first.
    EXPECT_FALSE(port.writeText(""));
    EXPECT_TRUE(port.writeText("\r"));
    EXPECT_EQ(pty.read(1), "\r");
}

TEST_F(CommPortFixture, bytesFromTheFarEndAreCountedAndRead)
{
    port.open();
    pty.write("OK\r\n>");
    ASSERT_TRUE(pty.waitForInput());
    // All five bytes are queued before any read, so the count is exact. readBytes returns at most
    // the size asked for: 3 of 5, then the remaining 2 even though 16 were asked.
    EXPECT_EQ(port.bytesWaiting(), 5u);
    char buffer[16] = {};
    EXPECT_EQ(port.readBytes(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "OK\r");
    EXPECT_EQ(port.readBytes(buffer, 16), 2u);
    EXPECT_EQ(std::string(buffer, 2), "\n>");
    EXPECT_EQ(port.bytesWaiting(), 0u);
}

TEST_F(CommPortFixture, whatWasWrittenBeforeTheOpenIsNotReadAfterIt)
{
    // Bytes queued before open are discarded by it, so earlier output from the keyer cannot be
    // taken for a reply.
    pty.write("stale keyer chatter\r");
    ASSERT_TRUE(pty.waitForInput());
    port.open();
    EXPECT_EQ(port.bytesWaiting(), 0u);
}

TEST_F(CommPortFixture, openSetsTheFourItemsAndTurnsSoftwareFlowControlOff)
{
    // Start from a device set far from the defaults: 4800 baud, seven data bits, parity, two stop
    // bits, RTS/CTS, software flow control, canonical input with echo, output processing, and a
    // changed start character.
    termios before = pty.settings();
    cfsetispeed(&before, B4800);
    cfsetospeed(&before, B4800);
    before.c_cflag = (before.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB | CRTSCTS;
    before.c_iflag |= IXON | IXOFF | IXANY | ICRNL;
    before.c_lflag |= ICANON | ECHO;
    before.c_oflag |= OPOST | ONLCR;
    before.c_cc[VSTART] = 0x01;
    ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &before), 0);

    port.open();
    const termios open = pty.settings();
    // After open the line is 9600 baud, eight data bits, no parity and one stop bit, while
    // hardware flow control and the start character stay as the device had them.
    EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B9600));
    EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(open.c_cflag & (PARENB | CSTOPB));
    EXPECT_TRUE(open.c_cflag & CRTSCTS) << "hardware flow control stays";
    // This test used to expect XON/XOFF kept as the device had it.
    EXPECT_FALSE(open.c_iflag & (IXON | IXOFF | IXANY)) << "the keyer cannot stop our writes";
    EXPECT_EQ(open.c_cc[VSTART], 0x01);
    EXPECT_FALSE(open.c_lflag & (ICANON | ECHO)) << "the bytes pass untouched";
    EXPECT_FALSE(open.c_oflag & OPOST);
    EXPECT_FALSE(open.c_iflag & ICRNL);
}

TEST_F(CommPortFixture, anXoffFromTheKeyerDoesNotStopTheCommands)
{
    termios before = pty.settings();
    // Software flow control is set on the device first, so the test proves that open clears it
    // rather than relying on a default.
    before.c_iflag |= IXON | IXOFF;
    ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &before), 0);
    port.open();

    // The far end sends the XOFF byte; with IXON still set, it would suspend the port's output and
    // the read below would time out.
    pty.write("\x13");
    ASSERT_TRUE(pty.waitForInput(std::chrono::milliseconds(1000))) << "0x13 is a byte like any other";
    const std::string command = "<M,CQ TEST,600,25,127,>";
    EXPECT_TRUE(port.writeText(command));
    EXPECT_TRUE(port.writeText("<C,>"));
    EXPECT_EQ(pty.read(command.size() + 4, std::chrono::milliseconds(1000)), command + "<C,>");
    char buffer[4] = {};
    // The XOFF byte reaches the reader as ordinary data.
    EXPECT_EQ(port.readBytes(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '\x13');
}

TEST_F(CommPortFixture, closeGivesTheDeviceItsLineSettingsBack)
{
    termios before = pty.settings();
    cfsetispeed(&before, B2400);
    cfsetospeed(&before, B2400);
    before.c_cflag = (before.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS6 | PARENB | PARODD;
    before.c_iflag |= IXON | IXOFF | IXANY;
    ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &before), 0);
    // The settings are read back because the kernel may refuse some of these flags on a
    // pseudo-terminal; the comparison then uses what the device actually holds.
    before = pty.settings();

    port.open();
    // A line change made while open must not stop close from restoring the settings saved at open.
    port.setBaudRate(115200);
    port.close();
    EXPECT_FALSE(port.isOpen());
    const termios after = pty.settings();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc));
}

TEST_F(CommPortFixture, destroyingAnOpenPortAlsoGivesTheSettingsBack)
{
    const termios before = pty.settings();
    {
        TCommPort other;
        other.setPortName(pty.path());
        other.open();
        // Confirms that open really changed the device, so the later equality is not trivially
        // true.
        ASSERT_FALSE(pty.settings().c_lflag & ICANON);
    }
    EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
}

// One row holds a label for messages, the setter to call on an open port, and a predicate the
// device's settings must meet if the setter succeeds.
struct LineCase {
    const char* what;
    std::function<void(TCommPort&)> change;
    std::function<bool(const termios&)> holds;
};

bool sameLine(const termios& a, const termios& b)
{
    // Only character size, parity, stop bits and output speed are compared, the items the table's
    // setters change.
    const tcflag_t chosen = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    return (a.c_cflag & chosen) == (b.c_cflag & chosen) && cfgetospeed(&a) == cfgetospeed(&b);
}

// A pseudo-terminal takes baud rates and stop bits; whether it takes data bits
// and parity depends on the kernel. Either the device shows the new value, or
// the setter reports the refusal and the device keeps what it had.
TEST_F(CommPortFixture, lineItemsChangedWhileOpenReachTheDeviceOrAreRefusedWhole)
{
    const LineCase cases[] = {
        {"baud 19200", [](TCommPort& p) { p.setBaudRate(19200); },
         [](const termios& t) { return cfgetospeed(&t) == B19200 && cfgetispeed(&t) == B19200; }},
        {"two stop bits", [](TCommPort& p) { p.setStopBits(StopBits::Two); },
         [](const termios& t) { return (t.c_cflag & CSTOPB) != 0; }},
        {"one stop bit", [](TCommPort& p) { p.setStopBits(StopBits::One); },
         [](const termios& t) { return (t.c_cflag & CSTOPB) == 0; }},
        {"7 data bits", [](TCommPort& p) { p.setDataBits(7); },
         [](const termios& t) { return (t.c_cflag & CSIZE) == CS7; }},
        {"odd parity", [](TCommPort& p) { p.setParity(Parity::Odd); },
         [](const termios& t) { return (t.c_cflag & (PARENB | PARODD | CMSPAR)) == (PARENB | PARODD); }},
        {"mark parity", [](TCommPort& p) { p.setParity(Parity::Mark); },
         [](const termios& t) { return (t.c_cflag & (PARENB | PARODD | CMSPAR)) == (PARENB | PARODD | CMSPAR); }},
        {"space parity", [](TCommPort& p) { p.setParity(Parity::Space); },
         [](const termios& t) { return (t.c_cflag & (PARENB | PARODD | CMSPAR)) == (PARENB | CMSPAR); }},
    };
    port.open();
    int taken = 0;
    for (const LineCase& c : cases) {
        // A snapshot before each change lets a refused change be checked against exactly the state
        // it must leave.
        const termios before = pty.settings();
        try {
            c.change(port);
            EXPECT_TRUE(c.holds(pty.settings())) << c.what;
            ++taken;
        } catch (const ECommError& e) {
            // A refusal must carry EINVAL and leave the line as it was; the port stays open either
            // way.
            EXPECT_EQ(e.systemError(), EINVAL) << c.what;
            EXPECT_TRUE(sameLine(pty.settings(), before)) << c.what;
        }
        EXPECT_TRUE(port.isOpen()) << c.what;
    }
    // The baud rate case and the two stop-bit cases make the three that must succeed.
    EXPECT_GE(taken, 3) << "baud rate and stop bits are taken by every pseudo-terminal";
}

TEST_F(CommPortFixture, aRefusedValueIsPutBackAndReported)
{
    port.open();
    port.setBaudRate(19200);
    // A zero rate is refused with code BaudRate and EINVAL. Both the port's own value and the
    // device stay at the 19200 set just before.
    const ECommError baud = failureOf([&] { port.setBaudRate(0); });
    EXPECT_EQ(baud.code(), CommErrorCode::BaudRate);
    EXPECT_EQ(baud.systemError(), EINVAL);
    EXPECT_EQ(port.baudRate(), 19200u);
    const termios now = pty.settings();
    EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B19200));

    // Nine data bits is refused with DataBits; the port keeps its eight and stays open.
    const ECommError bits = failureOf([&] { port.setDataBits(9); });
    EXPECT_EQ(bits.code(), CommErrorCode::DataBits);
    EXPECT_EQ(port.dataBits(), 8);
    EXPECT_TRUE(port.isOpen());
}

// The port window offers rates that have no speed constant of their own; they
// are asked for by number, at open and while open, and the device runs at them.
TEST_F(CommPortFixture, ratesWithoutASpeedConstantReachTheDeviceByNumber)
{
    // Each rate is applied at open, then replaced by 9600, which must show as the B9600 constant,
    // then set again while open. deviceBaudRate reads the actual rate back as a number, and
    // closing lets the next rate go through open again.
    for (const std::uint32_t rate : {14400u, 28800u, 56000u}) {
        port.setBaudRate(rate);
        port.open();
        EXPECT_EQ(deviceBaudRate(pty.slave()), rate) << rate;
        port.setBaudRate(9600);
        const termios standard = pty.settings();
        EXPECT_EQ(cfgetospeed(&standard), static_cast<speed_t>(B9600)) << rate;
        port.setBaudRate(rate);
        EXPECT_EQ(deviceBaudRate(pty.slave()), rate) << rate;
        port.close();
    }
}

TEST_F(CommPortFixture, aValueTheDeviceCannotTakeFailsTheOpenAndLeavesItClosed)
{
    // A rate set while closed is only applied at open. It fails there with ApplySettings, leaves
    // the port closed, and does not block a later open with a valid rate.
    port.setBaudRate(0);
    const ECommError e = failureOf([&] { port.open(); });
    EXPECT_EQ(e.code(), CommErrorCode::ApplySettings);
    EXPECT_FALSE(port.isOpen());
    port.setBaudRate(9600);
    port.open();
    EXPECT_TRUE(port.isOpen());
}

TEST(CommPort, operationsOnAClosedPortAndOpenFailuresCarryTheirCodes)
{
    test::TempFolder folder;
    folder.write("not-a-tty", "plain file");
    TCommPort port;
    char buffer[4];
    struct Case {
        const char* what;
        std::function<void()> action;
        CommErrorCode code;
        int systemError;
    };
    // Operations on a never-opened port fail with NotOpen and EBADF. A bare name is looked up
    // under /dev, and a missing device gives ENOENT, as does an empty name. An ordinary file opens
    // but fails when its terminal settings are read, with ENOTTY.
    const Case cases[] = {
        {"write", [&] { port.writeText("<C,>"); }, CommErrorCode::NotOpen, EBADF},
        {"read", [&] { port.readBytes(buffer, 4); }, CommErrorCode::NotOpen, EBADF},
        {"waiting", [&] { port.bytesWaiting(); }, CommErrorCode::NotOpen, EBADF},
        {"absent device", [&] { port.setPortName("ttyNoSuchPort99"); port.open(); }, CommErrorCode::Open, ENOENT},
        {"no name", [&] { port.setPortName(""); port.open(); }, CommErrorCode::Open, ENOENT},
        {"not a terminal", [&] { port.setPortName(folder.file("not-a-tty")); port.open(); },
         CommErrorCode::ReadSettings, ENOTTY},
    };
    for (const Case& c : cases) {
        const ECommError e = failureOf(c.action);
        EXPECT_EQ(e.code(), c.code) << c.what;
        EXPECT_EQ(e.systemError(), c.systemError) << c.what;
        EXPECT_FALSE(port.isOpen()) << c.what;
    }
}

TEST_F(CommPortFixture, theNameCannotChangeWhileOpen)
{
    port.open();
    // Renaming an open port is refused, and the name stays the pseudo-terminal's path.
    EXPECT_EQ(failureOf([&] { port.setPortName("ttyUSB0"); }).code(), CommErrorCode::NameWhileOpen);
    EXPECT_EQ(port.portName(), pty.path());
}

TEST(CommPort, aPortNameIsANameBelowDevOrAFullPathAndIsNeverCut)
{
    // A name without a leading slash is placed under /dev, subfolders included, and a name
    // starting with a slash is taken as a full path; none is shortened.
    EXPECT_EQ(devicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(devicePath("ttyACM10"), "/dev/ttyACM10");
    EXPECT_EQ(devicePath("serial/by-id/usb-keyer-if00-port0"), "/dev/serial/by-id/usb-keyer-if00-port0");
    EXPECT_EQ(devicePath("/tmp/ttyV0"), "/tmp/ttyV0");
}

TEST(CommPort, theErrorSaysWhatFailedAndWhy)
{
    // The message names the failed step, then the system error text when there is one, and ends
    // with a full stop; with error 0 only the step is named.
    EXPECT_STREQ(ECommError(CommErrorCode::Write, EIO).what(), "Writing to the serial port failed: Input/output error.");
    EXPECT_STREQ(ECommError(CommErrorCode::NotOpen, 0).what(), "The serial port is not open.");
}

TEST_F(CommPortFixture, aSecondOpenOfTheSameDeviceIsRefusedUntilTheFirstCloses)
{
    // The first open holds the device exclusively, so a second TCommPort on it gets Open with
    // EBUSY until the first closes.
    port.open();
    TCommPort second;
    second.setPortName(pty.path());
    const ECommError e = failureOf([&] { second.open(); });
    EXPECT_EQ(e.code(), CommErrorCode::Open);
    EXPECT_EQ(e.systemError(), EBUSY);
    port.close();
    second.open();
    EXPECT_TRUE(second.isOpen());
}

TEST_F(CommPortFixture, aDeviceLockedByAnotherProgramIsReportedInUse)
{
    // An exclusive flock held on another descriptor of the device makes open fail with Open and
    // EBUSY.
    ASSERT_EQ(::flock(pty.slave(), LOCK_EX | LOCK_NB), 0);
    const ECommError e = failureOf([&] { port.open(); });
    EXPECT_EQ(e.code(), CommErrorCode::Open);
    EXPECT_EQ(e.systemError(), EBUSY);
}

// Any other program's plain open is kept out while the port is open, and let
// in again once it is closed. Root passes TIOCEXCL by its CAP_SYS_ADMIN, so the
// other program is a child that gives that capability up first.
int plainOpenWithoutAdminCapability(const std::string& path)
{
    // Child exit codes are 0 for opened, 1 for refused with EBUSY, 2 for any other open failure
    // and 3 for failed capability calls; the parent returns 4 if the child did not exit normally.
    // _exit keeps the child from running handlers and destructors inherited from the test process.
    const pid_t child = ::fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 capabilities use two data words, and CAP_SYS_ADMIN lies in the first, so only
        // data[0] is changed.
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            ::_exit(3);
        data[0].effective &= ~(1u << CAP_SYS_ADMIN);
        data[0].permitted &= ~(1u << CAP_SYS_ADMIN);
        if (::syscall(SYS_capset, &header, data) != 0)
            ::_exit(3);
        // O_NOCTTY keeps the pseudo-terminal from becoming the child's controlling terminal.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::_exit(fd >= 0 ? 0 : (errno == EBUSY ? 1 : 2));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

TEST_F(CommPortFixture, anotherProgramCannotOpenTheDeviceWhileItIsOpen)
{
    port.open();
    const int whileOpen = plainOpenWithoutAdminCapability(pty.path());
    // Exit code 3 means the child kept CAP_SYS_ADMIN, which passes the exclusive-use check, so its
    // result would prove nothing.
    if (whileOpen == 3)
        GTEST_SKIP() << "cannot give up CAP_SYS_ADMIN here, and with it TIOCEXCL does not apply";
    EXPECT_EQ(whileOpen, 1) << "the open should fail with EBUSY";
    port.close();
    EXPECT_EQ(plainOpenWithoutAdminCapability(pty.path()), 0) << "TIOCNXCL lets others in again";
}

TEST_F(CommPortFixture, aFarEndThatGoesAwayIsReportedAsAVanishedDevice)
{
    port.open();
    // Closing the far end leaves the port's descriptor on a hung-up device.
    pty.closeMaster();
    const ECommError waiting = failureOf([&] { port.bytesWaiting(); });
    EXPECT_EQ(waiting.code(), CommErrorCode::BytesWaiting);
    // Both the count and the write fail with their own step code, and deviceGone accepts the errno
    // each carries.
    EXPECT_TRUE(deviceGone(waiting.systemError()));
    const ECommError write = failureOf([&] { port.writeText("<C,>"); });
    EXPECT_EQ(write.code(), CommErrorCode::Write);
    EXPECT_TRUE(deviceGone(write.systemError())) << write.what();
    // Close may itself report the failure; whatever it does, the port must end up closed.
    try {
        port.close();
    } catch (const ECommError&) {
    }
    EXPECT_FALSE(port.isOpen());
}

} // namespace
} // namespace zpt
