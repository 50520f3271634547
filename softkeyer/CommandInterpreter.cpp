#include "softkeyer/CommandInterpreter.h"

namespace zpt::softkeyer {

std::vector<KeyerFrame> CommandInterpreter::feed(std::string_view bytes)
{
    std::vector<KeyerFrame> out;
    for (char c : bytes) {
        if (c == '<') {
            // A new frame begins; whatever was still open had lost its ">".
            frame_.clear();
            inFrame_ = true;
            overlong_ = false;
        } else if (!inFrame_) {
            continue;
        } else if (c == '>') {
            finishFrame(out);
        } else if (frame_.size() < frameLimit) {
            frame_.push_back(c);
        } else {
            overlong_ = true;
        }
    }
    return out;
}

void CommandInterpreter::finishFrame(std::vector<KeyerFrame>& out)
{
    inFrame_ = false;
    if (overlong_ || frame_.size() < 2 || frame_[1] != ',') {
        frame_.clear();
        return;
    }
    KeyerFrame result;
    result.letter = frame_[0];
    // Every field ends with its comma. A hand-typed command may leave out the
    // last comma: what stands between it and ">" still counts as a field.
    std::size_t begin = 2;
    for (std::size_t i = begin; i < frame_.size(); ++i) {
        if (frame_[i] == ',') {
            result.fields.emplace_back(frame_, begin, i - begin);
            begin = i + 1;
        }
    }
    if (begin < frame_.size())
        result.fields.emplace_back(frame_, begin);
    frame_.clear();
    out.push_back(std::move(result));
}

} // namespace zpt::softkeyer
