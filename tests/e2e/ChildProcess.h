#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zpt::e2e {

struct ChildOptions {
    std::vector<std::string> argv;          // argv[0] is the program's path
    std::vector<std::string> environment;   // "NAME=value" set on top of ours
    std::string workingFolder;              // empty: ours
    std::string stderrFile;                 // empty: /dev/null
};

// A program started for the test, in a process group of its own, its standard
// output read line by line. Whatever happens in the test, the group is ended when
// this goes: first asked to stop, then killed.
class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line of its standard output, none when the time ran out or it closed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Everything it wrote so far, without waiting.
    std::string readAvailable();

    bool running();
    // Its exit status once it has ended within the time, -signal when killed.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    // Asks the group to end (SIGTERM), kills it when it has not within the grace time.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

private:
    bool fill(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::optional<int> status_;
    bool reaped_ = false;
};

// Runs a short command to its end within the time; its standard output, none on
// failure or timeout.
std::optional<std::string> runCommand(const ChildOptions& options,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace zpt::e2e
