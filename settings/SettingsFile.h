#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zpt {

using SettingsPairs = std::vector<std::pair<std::string, std::string>>;

// One key known to a reader and what to do with its value.
struct SettingsKey {
    std::string key;
    std::function<void(const std::string& value)> apply;
};

struct SettingsLine {
    std::string key;
    std::string value;
};

// Splits a line into key and value by the settings rules; nothing for an empty line.
std::optional<SettingsLine> splitSettingsLine(std::string_view line);

// The text with every control character (CR and LF among them) turned into a blank.
std::string singleLineValue(std::string_view value);

// Replaces the file with one KEY=VALUE line per pair, in the given order, CR LF ends;
// control characters in keys and values are written as blanks.
void writeSettingsFile(const std::string& path, const SettingsPairs& pairs);

// Applies the known keys in file order (keys ignore letter case, the last
// occurrence wins, unknown keys are skipped). A missing file changes nothing.
// Returns whether the file existed.
bool readSettingsFile(const std::string& path, const std::vector<SettingsKey>& keys);

// The values of the file as a list, in file order (for summaries and tests).
SettingsPairs readSettingsPairs(const std::string& path);

// "YES" ignoring case is true; anything else false.
bool settingsYes(std::string_view value);
inline std::string yesNo(bool value) { return value ? "YES" : "NO"; }

// The index of the item whose text equals value ignoring case, else none.
std::optional<std::size_t> selectListItem(const std::vector<std::string>& items,
                                          std::string_view value);

// A list's items "from", "from+step", ... up to and including "to" when a step lands on it.
std::vector<std::string> numberItems(int from, int to, int step);

} // namespace zpt
