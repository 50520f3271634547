#pragma once

#include <stddef.h>
#include <stdint.h>

#include "morse/MorseCode.h"

namespace zpt {
namespace morse {

// One key-down of a text, in dits from the first key-down.
struct UnitMark {
    uint32_t down = 0;
    uint32_t up = 0;
    // The first element of a character: which one (upper case), and whether a
    // word gap stands before it.
    bool startsCharacter = false;
    bool afterWordGap = false;
    char character = 0;
};

// Walks through a text one key-down at a time, without building the whole plan,
// so that the keyer's timer interrupt can take the next element when it needs
// it. Characters without a code are skipped; a run of blanks is one word gap;
// blanks before the first character and after the last one sound nothing.
// Text is anything with size() and operator[] (a string view on the host, the
// keyer's queued text on the chip); it must outlive the walker.
template <typename Text>
class MorseWalker {
public:
    explicit MorseWalker(const Text& text) : text_(&text) {}

    // The next key-down; false when the text is done.
    bool next(UnitMark& mark)
    {
        mark.startsCharacter = false;
        mark.afterWordGap = false;
        if (elements_ <= 1) {
            if (!startCharacter(mark))
                return false;
        } else {
            unit_ += 1;   // the gap inside a character
        }
        const uint32_t length = (elements_ & 1) ? 3 : 1;
        elements_ = static_cast<uint8_t>(elements_ >> 1);
        mark.down = unit_;
        mark.up = unit_ + length;
        unit_ += length;
        return true;
    }

private:
    bool startCharacter(UnitMark& mark)
    {
        while (index_ < text_->size()) {
            const char c = (*text_)[index_++];
            if (c == ' ') {
                wordGapPending_ = anyCharacter_;
                continue;
            }
            const uint8_t code = morseCode(c);
            if (code == 0)
                continue;
            if (anyCharacter_)
                unit_ += wordGapPending_ ? 7 : 3;
            mark.startsCharacter = true;
            mark.afterWordGap = anyCharacter_ && wordGapPending_;
            mark.character = upperCase(c);
            wordGapPending_ = false;
            anyCharacter_ = true;
            elements_ = code;
            return true;
        }
        return false;
    }

    const Text* text_;
    size_t index_ = 0;
    uint32_t unit_ = 0;
    uint8_t elements_ = 0;   // what is left of the current character's code
    bool anyCharacter_ = false;
    bool wordGapPending_ = false;
};

// True when the text has at least one character the keyer can sound.
template <typename Text>
bool sounds(const Text& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (morseCode(text[i]) != 0)
            return true;
    return false;
}

} // namespace morse
} // namespace zpt
