#pragma once

#include <optional>
#include <string>

namespace zpt::e2e {

// One transmission the software keyer sounded, as its --events line reports it.
struct KeyerEvent {
    std::string text;
    int pitch = 0;
    int wpm = 0;
    int level = 0;
};

// Reads one event line; none when the line is not one.
std::optional<KeyerEvent> parseKeyerEvent(const std::string& line);

} // namespace zpt::e2e
