/*
 * Runs the whole PortConnection path over a null-modem cable made by socat, and skips when socat
 * is not installed. SocatCable forks socat with two raw pty links and waits up to 500 × 10 ms for
 * both to appear; its destructor stops socat and reaps the child. The program finds its end only
 * through the extra ports file, connects, and sends three commands. readAtKeyer then expects a
 * carriage return followed by the commands unchanged.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/PortConnection.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;

// A virtual null-modem cable made by socat: the program's end is named in
// ExtraPorts.txt, the test listens at the other end as the keyer would.
bool present(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class SocatCable {
public:
    // The child builds the two socat addresses and execs. If the exec fails, _exit(127) ends only
    // the child.
    SocatCable(const std::string& programEnd, const std::string& keyerEnd)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string a = "pty,raw,echo=0,link=" + programEnd;
            const std::string b = "pty,raw,echo=0,link=" + keyerEnd;
            ::execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // socat makes both links at start; wait for them, but not for ever.
        for (int i = 0; i < 500 && !(present(programEnd) && present(keyerEnd)); ++i) {
            int status = 0;
            // If socat has already exited, the child is reaped and pid_ is cleared so the
            // destructor skips the kill. ready_ stays false.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        ready_ = present(programEnd) && present(keyerEnd);
    }
    ~SocatCable()
    {
        // SIGTERM, then a blocking waitpid, so no zombie outlives the test.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Reads until count bytes have come, 5 s pass with nothing, or read returns 0 or an error. Each
// read can take up to 256 bytes, so the result may exceed count.
std::string readAtKeyer(int fd, std::size_t count)
{
    std::string got;
    char buffer[256];
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(SocatLink, aKeyerCommandReachesTheFarEndOfTheCableByteForByte)
{
    // system returns nonzero when the shell's command -v finds no socat.
    if (::system("command -v socat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "socat is not installed";
    test::TempFolder folder;
    const std::string programEnd = folder.file("ttyV0");
    SocatCable cable(programEnd, folder.file("ttyV1"));
    ASSERT_TRUE(cable.ready());
    folder.write(extraPortsFileName, programEnd + "\r\n");
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK lets
    // the reads rely on poll.
    const int keyer = ::open(folder.file("ttyV1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(keyer, 0);

    test::FakePrompts prompts;
    test::FakeDialogs dialogs;
    // Device and terminal folders both point at the temp folder. The expected list is just
    // programEnd, so the port comes from the extra ports file.
    PortConnection connection(PortConnectionSetup{prompts, folder.file("CommRestart.rst"),
                                                  PortSources{folder.path(), folder.path(),
                                                              folder.file(extraPortsFileName)},
                                                  {}, [](std::function<void()> task) { task(); }, 5ms});
    const PortLists lists = connection.activate(keyerLineChoice());
    ASSERT_EQ(lists.ports, std::vector<std::string>{programEnd});

    PortChoice choice = keyerLineChoice();
    choice.portName = lists.ports[0];
    // prompts.asked staying empty shows the open succeeded. On failure, the assertion prints the
    // first prompt's text.
    connection.connect(choice);
    ASSERT_TRUE(prompts.asked.empty()) << prompts.asked.front().text;
    const std::string commands = "<M,CQ VX TEST,600,25,127,><D,DL1ABC,KARL,123,650,28,140,><C,>";
    connection.sendToKeyer("<M,CQ VX TEST,600,25,127,>");
    connection.sendToKeyer("<D,DL1ABC,KARL,123,650,28,140,>");
    connection.sendToKeyer("<C,>");
    // The count is one more than the commands, for the carriage return each open sends first.
    EXPECT_EQ(readAtKeyer(keyer, 1 + commands.size()), "\r" + commands);
    ::close(keyer);
}

} // namespace
} // namespace zpt
