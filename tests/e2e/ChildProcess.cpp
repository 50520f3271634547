/*
 * Starts a test's program in a forked child with a process group of its own, and reads its
 * standard output through a pipe. The constructor forks and execChild rewires the child's standard
 * streams before exec. fill pulls bytes into buffer_, which readLine splits at newlines and
 * readAvailable hands over whole. running checks whether the child has ended without reaping it,
 * so its group number stays taken until stop, also called by the destructor, has signalled the
 * whole group and reaped the leader. runCommand uses these to run a short command to its end.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zpt::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Runs only in the forked child and never returns: it ends in exec, or in _exit with 126 when the
// working folder cannot be entered and 127 when exec fails.
[[noreturn]] void execChild(const ChildOptions& options, int outWrite)
{
    ::setpgid(0, 0);
    ::dup2(outWrite, STDOUT_FILENO);
    const std::string err = options.stderrFile.empty() ? "/dev/null" : options.stderrFile;
    // O_APPEND lets successive runs add to one error file; a failed open leaves the inherited
    // stderr in place.
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (errFd >= 0)
        ::dup2(errFd, STDERR_FILENO);
    const int nullIn = ::open("/dev/null", O_RDONLY);
    if (nullIn >= 0)
        ::dup2(nullIn, STDIN_FILENO);
    // Closes every inherited descriptor from 3 to 1023, including the original write end now
    // copied onto standard output. The parent therefore sees end of file only when the program's
    // own output closes.
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
        ::_exit(126);
    // putenv keeps the given pointers, which stay valid because the options' strings live until
    // exec replaces the process image.
    for (const auto& entry : options.environment)
        ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const auto& a : options.argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execvp needs a null-terminated array; an argv[0] without a slash is searched for on PATH.
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

} // namespace

ChildProcess::ChildProcess(const ChildOptions& options)
{
    if (options.argv.empty())
        throw std::invalid_argument("no program to start");
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of programs started later; dup2 clears the flag on the
    // standard-output copy the child needs.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid_ == 0)
        execChild(options, pipeFds[1]);
    // Both sides set the group, so a stop right after the start reaches it.
    ::setpgid(pid_, pid_);
    ::close(pipeFds[1]);
    // With the write end closed here, the child is the pipe's only writer, so a zero-byte read
    // means it closed its output.
    out_ = pipeFds[0];
}

ChildProcess::~ChildProcess()
{
    // The group is ended and reaped before the pipe is closed.
    stop();
    if (out_ >= 0)
        ::close(out_);
}

bool ChildProcess::fill(std::chrono::milliseconds timeout)
{
    if (out_ < 0)
        return false;
    pollfd p{out_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    // A timeout or poll error returns false with the pipe left open; only end of file or a read
    // error closes it.
    if (ready <= 0)
        return false;
    char chunk[4096];
    const ssize_t got = ::read(out_, chunk, sizeof chunk);
    if (got <= 0) {
        ::close(out_);
        out_ = -1;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// Loops between the buffer and fill until a newline arrives or the deadline passes. A last line
// without a newline stays in buffer_ for readAvailable once the pipe closes.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || out_ < 0)
            return std::nullopt;
        fill(left);
    }
}

std::string ChildProcess::readAvailable()
{
    // With a zero timeout fill fails as soon as nothing is waiting, so this drains only what is
    // already in the pipe.
    while (fill(std::chrono::milliseconds(0))) {
    }
    std::string all;
    all.swap(buffer_);
    return all;
}

bool ChildProcess::running()
{
    if (status_ || pid_ <= 0)
        return false;
    // Looked at without reaping: the ended leader keeps its group's number
    // until stop() has dealt with the rest of the group.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    // With WNOHANG and no ended child, waitid leaves si_pid zero, meaning it is still running.
    if (info.si_pid != pid_)
        return true;
    // A normal exit keeps its status; an end by signal gives the negated signal number, -9 after
    // SIGKILL.
    status_ = info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
    return false;
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    // reaped_ makes a second call, such as the destructor's after an explicit stop, do nothing.
    if (pid_ <= 0 || reaped_)
        return;
    if (running()) {
        ::kill(-pid_, SIGTERM);
        if (!waitExit(grace)) {
            ::kill(-pid_, SIGKILL);
            waitExit(std::chrono::seconds(5));
        }
    }
    // Anything the program left behind in its group goes with it, while the
    // unreaped leader still holds the group's number.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
}

// Alternates draining the output and waiting 10 ms, so the child never blocks on a full pipe. A
// nonzero status (including a negative one from a signal) or the deadline gives none, and the
// child's destructor then stops and reaps it.
std::optional<std::string> runCommand(const ChildOptions& options, std::chrono::milliseconds timeout)
{
    ChildProcess child(options);
    std::string out;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        out += child.readAvailable();
        const auto status = child.waitExit(std::chrono::milliseconds(10));
        if (status) {
            out += child.readAvailable();
            if (*status != 0)
                return std::nullopt;
            return out;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
    }
}

} // namespace zpt::e2e
