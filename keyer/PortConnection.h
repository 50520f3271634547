#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/KeyerLink.h"
#include "keyer/PortList.h"
#include "keyer/PortSettings.h"
#include "keyer/SIOThrd.h"

namespace zpt {

class Dialogs;
class Prompts;
class VirtualPort;

// The port dialog's lists with what each has selected (none: no selection).
struct PortLists {
    std::vector<std::string> ports;
    std::optional<std::size_t> port;
    std::optional<std::size_t> baud;
    std::optional<std::size_t> dataBits;
    std::optional<std::size_t> stopBits;
    std::optional<std::size_t> parity;
};

// What the port dialog needs from the program.
struct PortConnectionSetup {
    Prompts& prompts;
    std::string settingsPath;                 // CommRestart.rst
    PortSources sources;
    std::vector<VirtualPort*> virtualPorts;   // keyers served inside the program
    UiPost post;                              // runs the reader's hand-over on the UI thread
    std::chrono::milliseconds pollInterval{100};
};

// Everything behind the port dialog: its lists, Connect and Disconnect, the
// serial reader thread it owns, and send to keyer, the one road every keyer
// command takes.
class PortConnection final : public KeyerLink {
public:
    explicit PortConnection(PortConnectionSetup setup);
    // Where send to keyer opens the port dialog; set once the windows exist.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // Told when the keyer goes away, before the user is: the program drops
    // what it was still going to send, so the notice is the only window.
    void setLostHandler(std::function<void()> lost) { lost_ = std::move(lost); }

    // Program end: the port is closed (the device gets its settings back).
    ~PortConnection() override;
    PortConnection(const PortConnection&) = delete;
    PortConnection& operator=(const PortConnection&) = delete;

    // The lists as the dialog shows them on every activation: what is shown
    // stays selected unless the settings file says otherwise.
    PortLists activate(const PortChoice& shown) const;
    void connect(const PortChoice& shown);
    void disconnect(const PortChoice& shown);

    void sendToKeyer(const std::string& command) override;
    // For the keyer test window: a thread exists, and the write it was given
    // (false when its port is not open).
    bool portConnected() const override { return thread_ != nullptr; }
    bool writeToPort(const std::string& command) override;

    TSIOThread* thread() const { return thread_.get(); }
    bool connectEnabled() const { return connectEnabled_; }
    bool disconnectEnabled() const { return disconnectEnabled_; }

private:
    void dropThread();
    void reportLostDevice(int systemError);
    void noticeLostDevice(std::uint64_t connection);
    VirtualPort* virtualPortNamed(const std::string& name) const;

    bool writeThroughThread(const std::string& command);

    PortConnectionSetup setup_;
    Dialogs* dialogs_ = nullptr;
    std::function<void()> lost_;
    std::unique_ptr<TSIOThread> thread_;
    std::string threadPortName_;
    VirtualPort* activeVirtual_ = nullptr;
    // Counts the threads made, so a late notice of a thread already gone is ignored.
    std::uint64_t threadNumber_ = 0;
    bool connectEnabled_ = true;
    bool disconnectEnabled_ = true;
};

} // namespace zpt
