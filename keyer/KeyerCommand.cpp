/*
 * Builds and parses the keyer's framed command texts. Each public builder hands its fields to
 * composeCommand, which blanks frame characters with fieldText, trims the named fields to fit a
 * length limit and joins them through joined. splitCommand undoes the framing, and the two level
 * functions convert between percent and the keyer's 0 to 255 scale.
 */
#include "keyer/KeyerCommand.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace zpt::keyer {
namespace {

bool isFrameCharacter(char c)
{
    return c == ',' || c == '<' || c == '>';
}

std::string joined(char letter, const std::vector<std::string>& fields)
{
    // The frame head "<X," is written first and each field then carries its own trailing comma, so
    // a command with no fields comes out as "<X,>".
    std::string out{'<', letter, ','};
    for (const auto& field : fields) {
        out += field;
        out += ',';
    }
    out += '>';
    return out;
}

std::string framedWithoutFields(char letter)
{
    return joined(letter, {});
}

} // namespace

int levelFromPercent(int percent)
{
    // 2.55 is not exact in binary, so 100 % lands just below 255: the keyer has
    // always been driven with 254 at full volume.
    const double level = std::floor(static_cast<double>(percent) * 2.55);
    // The clamp keeps the cast to int in range for percents far outside 0 to 100.
    return static_cast<int>(std::clamp(level, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int percentFromLevel(int level)
{
    // Widening to 64 bits keeps level x 100 from overflowing int; 128 gives 12800 / 256 = 50.
    return static_cast<int>(static_cast<std::int64_t>(level) * 100 / 256);
}

std::string fieldText(std::string_view text)
{
    std::string out(text);
    std::replace_if(out.begin(), out.end(), isFrameCharacter, ' ');
    return out;
}

std::string composeCommand(char letter, std::vector<std::string> fields, std::size_t limit,
                           std::initializer_list<std::size_t> shrinkOrder)
{
    std::size_t length = 4; // "<", letter, "," and the closing ">"
    for (auto& field : fields) {
        field = fieldText(field);
        length += field.size() + 1;
    }
    for (std::size_t index : shrinkOrder) {
        if (length <= limit)
            break;
        if (index >= fields.size())
            continue;
        std::string& field = fields[index];
        // Each named field loses the surplus, or all of itself when it is shorter than the
        // surplus. With limit 8 and the field "abcdef", length is 4 + 7 = 11, so the cut is 3 and
        // the result is "<M,abc,>" of exactly 8. Indices past the field count are skipped, and
        // once the limit is met the rest of the order is ignored.
        const std::size_t cut = std::min(length - limit, field.size());
        field.resize(field.size() - cut);
        length -= cut;
    }
    return joined(letter, fields);
}

std::optional<CommandParts> splitCommand(std::string_view command)
{
    if (command.size() < 4 || command[0] != '<' || command[2] != ',' || !command.ends_with(",>"))
        return std::nullopt;
    if (command.size() == 4)
        return CommandParts{command[1], {}};
    // Between "<X," and ">" every field is followed by its comma.
    std::string_view inner = command.substr(3, command.size() - 4);
    CommandParts parts{command[1], {}};
    // Because inner always ends with the comma before ">", every find succeeds. An empty field, as
    // in "<M,,>", is kept as an empty string.
    while (!inner.empty()) {
        const auto comma = inner.find(',');
        parts.fields.emplace_back(inner.substr(0, comma));
        inner.remove_prefix(comma + 1);
    }
    return parts;
}

std::string messageCommand(std::string_view text, std::string_view pitch, std::string_view speed,
                           int level, std::size_t limit)
{
    return composeCommand('M', {std::string(text), std::string(pitch), std::string(speed), std::to_string(level)},
                          limit, {0});
}

std::string callerCommand(std::string_view call, std::string_view exchange1, std::string_view exchange2,
                          int pitch, std::string_view speed, std::string_view level)
{
    // The call is what the user must copy, so the exchange gives way first; speed
    // and level only matter for a hand-made pool line of absurd numbers.
    return composeCommand('D',
                          {std::string(call), std::string(exchange1), std::string(exchange2), std::to_string(pitch),
                           std::string(speed), std::string(level)},
                          callerLimit, {2, 1, 0, 4, 5});
}

std::string callCommand()
{
    return framedWithoutFields('C');
}

std::string workedCallCommand(std::string_view call)
{
    // The limit is the frame of 4 plus the call and its comma, so 12 + 5 = 17 leaves the call at
    // most 12 characters.
    return composeCommand('X', {std::string(call)}, workedCallWidth + 5, {0});
}

std::string nameRepeatCommand()
{
    return framedWithoutFields('N');
}

std::string numberRepeatCommand()
{
    return framedWithoutFields('R');
}

std::string againCommand()
{
    return framedWithoutFields('A');
}

std::string sCommand()
{
    return framedWithoutFields('S');
}

std::string maximumLevelCommand(int level)
{
    // An empty shrink order means the level field is never shortened.
    return composeCommand('V', {std::to_string(level)}, messageLimit, {});
}

std::string minimumLevelCommand(int level)
{
    return composeCommand('U', {std::to_string(level)}, messageLimit, {});
}

} // namespace zpt::keyer
