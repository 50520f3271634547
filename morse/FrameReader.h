#pragma once

#include <stddef.h>

namespace zpt {
namespace morse {

// A stretch of text inside the frame reader's buffer.
struct Slice {
    const char* data = nullptr;
    size_t length = 0;

    size_t size() const { return length; }
    char operator[](size_t i) const { return data[i]; }
};

// One command as it came over the line: its letter and what stands after the
// first comma. Every field ends with its comma; a hand-typed command may leave
// out the last comma, and what stands between it and ">" still counts as a
// field. A text field that held a comma arrives as two fields; fields(from, to)
// gives them back joined by their commas, as the user wrote them.
class Frame {
public:
    Frame() = default;
    Frame(char letter, const char* body, size_t length) : letter_(letter), body_(body), length_(length) {}

    char letter() const { return letter_; }

    size_t fieldCount() const
    {
        size_t count = 0;
        size_t begin = 0;
        for (size_t i = 0; i < length_; ++i) {
            if (body_[i] == ',') {
                ++count;
                begin = i + 1;
            }
        }
        return begin < length_ ? count + 1 : count;
    }

    Slice field(size_t index) const { return fields(index, index + 1); }

    // Fields from..to-1 with the commas between them; empty when from >= to.
    Slice fields(size_t from, size_t to) const
    {
        if (from >= to)
            return Slice{body_, 0};
        size_t begin = 0;
        size_t index = 0;
        size_t start = 0;
        for (size_t i = 0; i <= length_; ++i) {
            if (i < length_ && body_[i] != ',')
                continue;
            if (i == length_ && begin >= length_)
                break;   // nothing after the last comma: no further field
            if (index == from)
                start = begin;
            if (index + 1 == to)
                return Slice{body_ + start, i - start};
            ++index;
            begin = i + 1;
        }
        return Slice{body_, 0};
    }

private:
    char letter_ = 0;
    const char* body_ = nullptr;
    size_t length_ = 0;
};

// Turns the command bytes into frames one byte at a time, however the line
// chops them up. Bytes outside a frame are skipped; a frame that never gets its
// ">" is dropped as soon as the next "<" arrives, so one broken command never
// swallows the next. A frame longer than Capacity bytes is noise, not a
// command, and is skipped up to the next "<".
template <size_t Capacity>
class FrameReader {
public:
    static constexpr size_t capacity = Capacity;

    // True when this byte completed a frame; frame() then holds it until the
    // next byte is fed.
    bool feed(char c)
    {
        if (c == '<') {
            // A new frame begins; whatever was still open had lost its ">".
            length_ = 0;
            inFrame_ = true;
            overlong_ = false;
        } else if (!inFrame_) {
            return false;
        } else if (c == '>') {
            inFrame_ = false;
            const bool whole = !overlong_ && length_ >= 2 && buffer_[1] == ',';
            complete_ = length_;
            length_ = 0;
            return whole;
        } else if (length_ < Capacity) {
            buffer_[length_++] = c;
        } else {
            overlong_ = true;
        }
        return false;
    }

    Frame frame() const { return Frame(buffer_[0], buffer_ + 2, complete_ - 2); }

    // Bytes were lost on the line here: the frame in progress is missing some
    // and could splice two commands into one, so it is dropped; what follows
    // counts as outside a frame until the next "<".
    void discard()
    {
        inFrame_ = false;
        length_ = 0;
    }

private:
    char buffer_[Capacity] = {};
    size_t length_ = 0;
    size_t complete_ = 0;
    bool inFrame_ = false;
    bool overlong_ = false;
};

} // namespace morse
} // namespace zpt
