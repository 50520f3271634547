/*
 * Reads the keyer's one-line JSON event reports by plain text search rather than a JSON parser.
 * rawField finds a named field and returns its value's text, numberField turns that text into an
 * int, and parseKeyerEvent needs all four fields to build an event.
 */
#include "KeyerEvent.h"

#include <cstdlib>

namespace zpt::e2e {
namespace {

std::optional<std::string> rawField(const std::string& json, const std::string& name)
{
    // Including the quotes and the colon means "pitch" cannot match the start of a longer name
    // such as "pitch2".
    const std::string key = "\"" + name + "\":";
    const auto at = json.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    const auto from = at + key.size();
    // A quoted value runs to the next quote; any other value ends at the next comma or closing
    // brace, so "wpm":25} gives "25".
    if (from < json.size() && json[from] == '"') {
        // The keyer's texts are Morse texts: no quotes or backslashes inside.
        const auto to = json.find('"', from + 1);
        if (to == std::string::npos)
            return std::nullopt;
        return json.substr(from + 1, to - from - 1);
    }
    const auto to = json.find_first_of(",}", from);
    if (to == std::string::npos)
        return std::nullopt;
    return json.substr(from, to - from);
}

std::optional<int> numberField(const std::string& json, const std::string& name)
{
    const auto raw = rawField(json, name);
    if (!raw || raw->empty())
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(raw->c_str(), &end, 10);
    // The whole value must be read as a number, so "25x" gives none; strtol itself allows leading
    // blanks and a sign.
    if (*end != '\0')
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<KeyerEvent> parseKeyerEvent(const std::string& line)
{
    const auto text = rawField(line, "text");
    const auto pitch = numberField(line, "pitch");
    const auto wpm = numberField(line, "wpm");
    const auto level = numberField(line, "level");
    // A line missing any of the four fields is not taken for an event.
    if (!text || !pitch || !wpm || !level)
        return std::nullopt;
    return KeyerEvent{*text, *pitch, *wpm, *level};
}

} // namespace zpt::e2e
