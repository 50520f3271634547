#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zpt {

// The entry is free text: call and exchange in any order, split at blanks only,
// so a comma or slash stays part of its token. Each finder walks the tokens from
// the last to the first and keeps the first that qualifies, cut to width; the
// text's letter case is left as typed.

// Whether a token looks like a call sign: 3 to 10 characters, a letter directly
// followed by a digit somewhere, and no final digit unless it has a "/".
bool isCallSign(std::string_view token);

std::string callFinder(std::string_view text, std::size_t width);

// The last token of letters only.
std::string nameFinder(std::string_view text, std::size_t width);

// The last token of digits only.
std::string numberFinder(std::string_view text, std::size_t width);

// The last token that reads "5NN" or "599" in any letter case, as typed.
std::string reportFinder(std::string_view text, std::size_t width);

} // namespace zpt
