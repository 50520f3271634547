/*
 * Implements the KEY=VALUE format that the settings files share: splitting lines, writing with
 * control characters blanked, reading through per-key callbacks, and helpers for yes/no values and
 * list items. Both readers skip empty lines and return early when the file is missing.
 */
#include "settings/SettingsFile.h"

#include "core/TextFile.h"
#include "core/Utility.h"

namespace zpt {

std::optional<SettingsLine> splitSettingsLine(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    // Key and value are the first two runs of characters other than "=".
    auto nextRun = [&line](std::size_t& pos) {
        while (pos < line.size() && line[pos] == '=')
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != '=')
            ++pos;
        return std::string(line.substr(start, pos - start));
    };
    std::size_t pos = 0;
    SettingsLine result;
    result.key = nextRun(pos);
    result.value = nextRun(pos);
    return result;
}

std::string singleLineValue(std::string_view value)
{
    std::string line(value);
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0 to 31 and DEL become blanks. Bytes 128 and above pass unchanged.
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return line;
}

void writeSettingsFile(const std::string& path, const SettingsPairs& pairs)
{
    std::vector<std::string> lines;
    lines.reserve(pairs.size());
    // A line break inside a value would start a line of its own, read back as
    // another key that overrides the real one.
    for (const auto& [key, value] : pairs)
        lines.push_back(singleLineValue(key) + "=" + singleLineValue(value));
    writeLines(path, lines);
}

bool readSettingsFile(const std::string& path, const std::vector<SettingsKey>& keys)
{
    if (!fileExists(path))
        return false;
    for (const auto& line : readLines(path)) {
        const auto split = splitSettingsLine(line);
        if (!split)
            continue;
        for (const auto& known : keys) {
            // The break means that when a key appears twice in keys, only its first callback runs.
            // A key repeated in the file runs the callback once per line, so the last value wins.
            if (equalsIgnoreCase(known.key, split->key)) {
                known.apply(split->value);
                break;
            }
        }
    }
    return true;
}

SettingsPairs readSettingsPairs(const std::string& path)
{
    SettingsPairs pairs;
    if (!fileExists(path))
        return pairs;
    for (const auto& line : readLines(path))
        if (auto split = splitSettingsLine(line))
            pairs.emplace_back(std::move(split->key), std::move(split->value));
    return pairs;
}

bool settingsYes(std::string_view value)
{
    return equalsIgnoreCase(value, "YES");
}

std::optional<std::size_t> selectListItem(const std::vector<std::string>& items, std::string_view value)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (equalsIgnoreCase(items[i], value))
            return i;
    return std::nullopt;
}

std::vector<std::string> numberItems(int from, int to, int step)
{
    std::vector<std::string> items;
    // step must be positive for the loop to end, and a from past to gives an empty list.
    // numberItems(5, 12, 5) gives "5" and "10".
    for (int v = from; v <= to; v += step)
        items.push_back(std::to_string(v));
    return items;
}

} // namespace zpt
