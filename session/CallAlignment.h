#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zpt {

// One difference between a sent call and what was typed for it.
struct Miscopy {
    enum class Kind { Replaced, Missing, Added };
    Kind kind = Kind::Replaced;
    std::string sent;    // the sent character(s); empty for Added
    std::string typed;   // the typed character(s); empty for Missing

    bool operator==(const Miscopy&) const = default;
};

// Aligns the typed call with the sent one character by character (fewest edits;
// letter case ignored) and lists the differences in order: a character copied
// as another ("H" as "S"), sent characters left out ("/P"), characters typed
// that were never sent. Neighbouring characters left out or added form one item.
std::vector<Miscopy> alignCalls(std::string_view typed, std::string_view sent);

// "H copied as S", "/P missing", "E added".
std::string miscopyText(const Miscopy& miscopy);

} // namespace zpt
