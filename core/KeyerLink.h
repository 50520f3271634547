#pragma once

#include <string>

namespace zpt {

// The one road to the keyer: send one command text. The program never waits
// for an answer; pacing is done with fixed waits by the caller.
class KeyerLink {
public:
    virtual ~KeyerLink() = default;
    virtual void sendToKeyer(const std::string& command) = 0;

    // The keyer test window goes to the port directly: it must know whether the
    // port dialog has a port at all, and it reports a write the port refused,
    // instead of opening the port dialog. A link that cannot tell behaves as
    // connected and hands the command to sendToKeyer.
    virtual bool portConnected() const { return true; }
    // False when the connected port did not take the command.
    virtual bool writeToPort(const std::string& command)
    {
        sendToKeyer(command);
        return true;
    }
};

} // namespace zpt
