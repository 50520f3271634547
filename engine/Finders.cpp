/*
 * Finds the call, name, number and report in a free-text entry. Every finder runs lastTokenWhere
 * with its own test, so all share one scan from the last token back.
 */
#include "engine/Finders.h"

#include <algorithm>

#include "core/Utility.h"

namespace zpt {
namespace {

// Plain ASCII tests: the entry holds 8-bit text, and no locale may make an
// accented byte count as a letter of a call sign.
bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <typename Test>
std::string lastTokenWhere(std::string_view text, std::size_t width, Test qualifies)
{
    // Skips trailing blanks, backs up to the token's start, tests it, then continues left of it.
    // For nameFinder on "K1ABC JOHN 5", "5" fails and "JOHN" is returned.
    std::size_t end = text.size();
    while (end > 0) {
        while (end > 0 && text[end - 1] == ' ')
            --end;
        std::size_t begin = end;
        while (begin > 0 && text[begin - 1] != ' ')
            --begin;
        const std::string_view token = text.substr(begin, end - begin);
        if (!token.empty() && qualifies(token))
            return boundedCopy(token, width);
        end = begin;
    }
    return {};
}

} // namespace

bool isCallSign(std::string_view token)
{
    if (token.size() < 3 || token.size() > 10)
        return false;
    const bool hasSlash = token.find('/') != std::string_view::npos;
    // "K1ABC" passes, "K1A1" fails for its final digit, and "K1ABC/3" passes because of the slash.
    if (isAsciiDigit(token.back()) && !hasSlash)
        return false;
    // A letter followed by a digit is required, so "5NN", "1K" and "ABC" never count as calls.
    for (std::size_t i = 0; i + 1 < token.size(); ++i)
        if (isAsciiLetter(token[i]) && isAsciiDigit(token[i + 1]))
            return true;
    return false;
}

std::string callFinder(std::string_view text, std::size_t width)
{
    return lastTokenWhere(text, width, isCallSign);
}

std::string nameFinder(std::string_view text, std::size_t width)
{
    return lastTokenWhere(text, width,
                          [](std::string_view token) { return std::all_of(token.begin(), token.end(), isAsciiLetter); });
}

std::string numberFinder(std::string_view text, std::size_t width)
{
    return lastTokenWhere(text, width,
                          [](std::string_view token) { return std::all_of(token.begin(), token.end(), isAsciiDigit); });
}

std::string reportFinder(std::string_view text, std::size_t width)
{
    return lastTokenWhere(text, width, [](std::string_view token) {
        return equalsIgnoreCase(token, "5NN") || equalsIgnoreCase(token, "599");
    });
}

} // namespace zpt
