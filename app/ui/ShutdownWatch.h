#pragma once

#include <functional>

#include <QObject>

#include "core/UniqueFd.h"

class QSocketNotifier;

namespace zpt {

// Turns SIGTERM, SIGHUP and SIGINT into a call on the UI thread. The signal
// handler only writes the signal's number into a pipe (the one thing it may
// safely do); the event loop reads it there and runs `onShutdown`, which may
// then do real work such as writing files. One watch per program.
class ShutdownWatch final : public QObject {
    Q_OBJECT
public:
    explicit ShutdownWatch(std::function<void(int signal)> onShutdown, QObject* parent = nullptr);
    ~ShutdownWatch() override;
    ShutdownWatch(const ShutdownWatch&) = delete;
    ShutdownWatch& operator=(const ShutdownWatch&) = delete;

private:
    void signalArrived();

    std::function<void(int)> onShutdown_;
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zpt
