/*
 * Carries the end signals from the handler to the event loop through a non-blocking pipe. The
 * constructor makes the pipe, publishes its write end through a global, watches the read end with
 * a socket notifier, and only then installs the handler. The destructor restores the default
 * actions before clearing the global. signalArrived drains the pipe and hands the last number read
 * to the callback.
 */
#include "app/ui/ShutdownWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include <QSocketNotifier>

namespace zpt {
namespace {

constexpr std::array<int, 3> watchedSignals{SIGTERM, SIGHUP, SIGINT};

// A signal handler reaches nothing but globals; this one holds only the pipe's
// write end, set while a watch exists.
volatile sig_atomic_t signalPipe = -1;

extern "C" void writeSignalNumber(int signal)
{
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // With no watch the signal is dropped; if the pipe is full, the non-blocking write fails
    // instead of stalling the handler.
    if (signalPipe >= 0)
        [[maybe_unused]] const ssize_t written = ::write(signalPipe, &number, 1);
    errno = savedErrno;
}

} // namespace

ShutdownWatch::ShutdownWatch(std::function<void(int)> onShutdown, QObject* parent)
    : QObject(parent), onShutdown_(std::move(onShutdown))
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("Cannot make the pipe that carries the end signals to the program.");
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    signalPipe = writeEnd_.get();

    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownWatch::signalArrived);

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : watchedSignals)
        ::sigaction(signal, &action, nullptr);
}

ShutdownWatch::~ShutdownWatch()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : watchedSignals)
        ::sigaction(signal, &action, nullptr);
    signalPipe = -1;
}

void ShutdownWatch::signalArrived()
{
    unsigned char number = 0;
    int signal = 0;
    // Reads until the empty pipe makes the read fail, so several queued signals cause one call,
    // with the last number.
    while (::read(readEnd_.get(), &number, 1) == 1)
        signal = number;
    if (signal != 0 && onShutdown_) {
        // Once is enough: a second signal while the first is handled changes nothing.
        notifier_->setEnabled(false);
        onShutdown_(signal);
    }
}

} // namespace zpt
