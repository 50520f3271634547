#pragma once

#include <stdint.h>

namespace zpt {
namespace morse {

// The volume calibration steps a limit up while the user listens: a V (top)
// or U (bottom) command, then half a second later the calibration message
// "VVV" at the same level. Both keyers follow the same two rules, so that the
// level the user hears when they press Stop is the level the keyer stored:
//
// - A V or U drops every transmission that has not started yet; each was asked
//   for under the old limit, and a calibration that fell behind would otherwise
//   go on sounding stale steps after Stop.
// - The Message command right after a V or U, at the level just set, sounds at
//   that limit itself rather than placed inside the new range (which would
//   give level x level / 255 for the top).
class CalibrationTone {
public:
    // A V or U command set a limit to this level.
    void limitSet(uint8_t level)
    {
        due_ = true;
        level_ = level;
    }

    // Every other command, once, in the order they arrive: true when it is a
    // Message command at the level a limit was just set to. Any command in
    // between (a caller, an S) ends the chance.
    bool follows(char letter, uint8_t level)
    {
        const bool tone = due_ && letter == 'M' && level == level_;
        due_ = false;
        return tone;
    }

private:
    bool due_ = false;
    uint8_t level_ = 0;
};

} // namespace morse
} // namespace zpt
