/*
 * Passes bytes one at a time to the frame reader and, for each frame it reports finished, copies
 * the letter and every field into strings the returned KeyerFrame owns.
 */
#include "softkeyer/CommandInterpreter.h"

namespace zpt::softkeyer {

std::vector<KeyerFrame> CommandInterpreter::feed(std::string_view bytes)
{
    std::vector<KeyerFrame> out;
    for (char c : bytes) {
        // The reader keeps its partial frame between calls, so a frame split over several calls is
        // returned by the call that brings its last byte.
        if (!reader_.feed(c))
            continue;
        const morse::Frame frame = reader_.frame();
        KeyerFrame result;
        result.letter = frame.letter();
        const std::size_t count = frame.fieldCount();
        for (std::size_t i = 0; i < count; ++i) {
            const morse::Slice field = frame.field(i);
            result.fields.emplace_back(field.data, field.length);
        }
        out.push_back(std::move(result));
    }
    return out;
}

} // namespace zpt::softkeyer
