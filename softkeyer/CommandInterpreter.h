#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "morse/FrameReader.h"

namespace zpt::softkeyer {

// One command as it came over the line: its letter and its fields, each field
// being what stood before one of the commas.
struct KeyerFrame {
    char letter = 0;
    std::vector<std::string> fields;
    bool operator==(const KeyerFrame&) const = default;
};

// Turns the command bytes into frames, however the line chops them up. Bytes
// outside a frame are skipped; a frame that never gets its ">" is dropped as soon
// as the next "<" arrives, so one broken command never swallows the next.
class CommandInterpreter {
public:
    // Longer than any command the trainer composes; a frame that grows past it is
    // noise, not a command, and is skipped up to the next "<".
    static constexpr std::size_t frameLimit = 512;

    // The frames completed by these bytes, in order.
    std::vector<KeyerFrame> feed(std::string_view bytes);

private:
    morse::FrameReader<frameLimit> reader_;
};

} // namespace zpt::softkeyer
