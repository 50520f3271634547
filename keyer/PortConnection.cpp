#include "keyer/PortConnection.h"

#include <cerrno>
#include <exception>

#include "core/Dialogs.h"
#include "core/Prompts.h"
#include "core/Utility.h"
#include "core/VirtualPort.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

std::optional<std::size_t> selectStored(const std::vector<std::string>& items,
                                        const std::optional<std::string>& stored,
                                        std::optional<std::size_t> otherwise)
{
    return stored ? selectListItem(items, *stored) : otherwise;
}

} // namespace

PortConnection::PortConnection(PortConnectionSetup setup) : setup_(std::move(setup)) {}

PortConnection::~PortConnection()
{
    dropThread();
}

PortLists PortConnection::activate(const PortChoice& shown) const
{
    PortLists lists;
    enumeratePorts(lists.ports, setup_.sources);
    for (const VirtualPort* port : setup_.virtualPorts)
        lists.ports.push_back(port->name());
    sortPortNames(lists.ports);
    lists.port = selectListItem(lists.ports, shown.portName);
    lists.baud = selectListItem(baudItems(), shown.baud);
    lists.dataBits = selectListItem(dataBitsItems(), shown.dataBits);
    lists.stopBits = selectListItem(stopBitsItems(), shown.stopBits);
    lists.parity = selectListItem(parityItems(), shown.parity);

    const auto stored = readPortSettings(setup_.settingsPath);
    if (stored) {
        lists.port = selectStored(lists.ports, stored->portName, lists.port);
        lists.baud = selectStored(baudItems(), stored->baud, lists.baud);
        lists.dataBits = selectStored(dataBitsItems(), stored->dataBits, lists.dataBits);
        lists.stopBits = selectStored(stopBitsItems(), stored->stopBits, lists.stopBits);
        lists.parity = selectStored(parityItems(), stored->parity, lists.parity);
    }
    // A new user has no keyer of their own yet: the one served inside the
    // program is offered first.
    const bool portStored = stored && stored->portName && !stored->portName->empty();
    if (!portStored && shown.portName.empty() && !lists.port && !setup_.virtualPorts.empty())
        lists.port = selectListItem(lists.ports, setup_.virtualPorts.front()->name());
    return lists;
}

VirtualPort* PortConnection::virtualPortNamed(const std::string& name) const
{
    for (VirtualPort* port : setup_.virtualPorts)
        if (equalsIgnoreCase(port->name(), name))
            return port;
    return nullptr;
}

// Closes the port and ends the thread. A device that is already gone cannot
// take its old settings back; it is released all the same, and that is no
// reason to stop a connect or the program's end.
void PortConnection::dropThread()
{
    if (thread_) {
        try {
            if (thread_->portIsOpen())
                thread_->pauseAndClose();
        } catch (const ECommError&) {
        }
        thread_->terminate();
        thread_.reset();
    }
    if (activeVirtual_) {
        activeVirtual_->close();
        activeVirtual_ = nullptr;
    }
    threadPortName_.clear();
}

void PortConnection::connect(const PortChoice& shown)
{
    connectEnabled_ = false;
    disconnectEnabled_ = true;
    dropThread();
    const LineSettings line = translateLineTexts(shown);

    std::string path = shown.portName;
    bool canOpen = true;
    if (VirtualPort* port = virtualPortNamed(shown.portName)) {
        try {
            path = port->open();
            activeVirtual_ = port;
        } catch (const std::exception& e) {
            setup_.prompts.message(std::string("Error opening comm port.\n") + e.what());
            canOpen = false;
        }
    }

    thread_ = std::make_unique<TSIOThread>(path, ReceiveCallback{}, setup_.post, setup_.prompts,
                                           setup_.pollInterval);
    const std::uint64_t number = ++threadNumber_;
    thread_->setLostHandler([this, number] { noticeLostDevice(number); });
    threadPortName_ = shown.portName;
    thread_->reconfigure(path, line.baud, line.dataBits, line.stopBits, line.parity);
    if (canOpen)
        thread_->openAndStart();
    // A port that did not open leaves Connect for another try (the paused
    // thread stays, so commands meanwhile are refused by name).
    connectEnabled_ = !thread_->portIsOpen();
    writePortSettings(setup_.settingsPath, shown);
}

void PortConnection::disconnect(const PortChoice& shown)
{
    dropThread();
    connectEnabled_ = true;
    disconnectEnabled_ = false;
    writePortSettings(setup_.settingsPath, shown);
}

void PortConnection::reportLostDevice(int systemError)
{
    const std::string name = threadPortName_;
    dropThread();
    connectEnabled_ = true;
    disconnectEnabled_ = false;
    if (lost_)
        lost_();
    setup_.prompts.message("ERROR: The keyer's port " + name + " has gone away (" + systemReason(systemError) +
                           "); the command was not sent. Plug the keyer in again and connect with "
                           "Ports > Connect.");
}

// The reader found the port gone while no command was going out: said at
// once, and only when this thread is still the connection (a command that met
// the loss first has said it already).
void PortConnection::noticeLostDevice(std::uint64_t connection)
{
    if (!thread_ || connection != threadNumber_)
        return;
    const auto failure = thread_->loopFailure();
    if (!failure || !deviceGone(failure->systemError()))
        return;
    const std::string name = threadPortName_;
    dropThread();
    connectEnabled_ = true;
    disconnectEnabled_ = false;
    if (lost_)
        lost_();
    setup_.prompts.message("ERROR: The keyer's port " + name + " has gone away (" +
                           systemReason(failure->systemError()) +
                           "). The session goes on; plug the keyer in again (or start the software keyer) "
                           "and connect with Ports > Connect.");
}

// The thread's send, with a device that went away reported once in plain
// words (the thread is then dropped, so later commands find no connection).
// False when the paused thread refused the command.
bool PortConnection::writeThroughThread(const std::string& command)
{
    if (const auto failure = thread_->loopFailure(); failure && deviceGone(failure->systemError())) {
        reportLostDevice(failure->systemError());
        return true;
    }
    try {
        return thread_->send(command);
    } catch (const ECommError& e) {
        if (!deviceGone(e.systemError()))
            throw;
        reportLostDevice(e.systemError());
        return true;
    }
}

void PortConnection::sendToKeyer(const std::string& command)
{
    if (!thread_) {
        setup_.prompts.message(notConnectedMessage);
        if (dialogs_)
            dialogs_->showConnect();
        return;
    }
    if (!writeThroughThread(command))
        setup_.prompts.message(unsuccessfulWrite + command);
}

bool PortConnection::writeToPort(const std::string& command)
{
    return thread_ && writeThroughThread(command);
}

} // namespace zpt
