#pragma once

#include <string>

namespace zpt {

// The one road to the keyer: send one command text. The program never waits
// for an answer; pacing is done with fixed waits by the caller.
class KeyerLink {
public:
    virtual ~KeyerLink() = default;
    virtual void sendToKeyer(const std::string& command) = 0;
};

} // namespace zpt
