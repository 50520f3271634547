/*
 * Reads and writes the main window's stored size and column widths as settings keys. Each value is
 * turned into a positive pixel count or left unknown. Reading registers one callback per key with
 * readSettingsFile, and each callback fills its own field of the layout. Writing lists the same
 * keys in the same order.
 */
#include "app/DisplayMemory.h"

#include <array>
#include <cctype>

#include "settings/SettingsFile.h"

namespace zpt {
namespace {

constexpr std::array<const char*, logColumnCount> columnKeys{
    "DATE_COLUMN_WIDTH",  "TIME_COLUMN_WIDTH",  "SCALL_COLUMN_WIDTH", "SNAME_COLUMN_WIDTH",
    "SNUMB_COLUMN_WIDTH", "RCALL_COLUMN_WIDTH", "RNAME_COLUMN_WIDTH", "RNUMB_COLUMN_WIDTH",
};

// A window or column of 0 pixels, or of a garbled size, is no size at all.
std::optional<int> positivePixels(const std::string& value)
{
    // At most six digits are taken, so the number stays far below int's range. "640" gives 640,
    // while "0", "-5" and "12a" give none.
    if (value.empty() || value.size() > 6)
        return std::nullopt;
    int n = 0;
    for (const char ch : value) {
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    if (n <= 0)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<WindowLayout> readWindowLayout(const std::string& path)
{
    WindowLayout layout;
    std::vector<SettingsKey> keys{
        {"MAIN_DISPLAY_HEIGHT", [&layout](const std::string& v) { layout.height = positivePixels(v); }},
        {"MAIN_DISPLAY_WIDTH", [&layout](const std::string& v) { layout.width = positivePixels(v); }},
    };
    for (std::size_t i = 0; i < columnKeys.size(); ++i)
        keys.push_back({columnKeys[i], [&layout, i](const std::string& v) { layout.columns[i] = positivePixels(v); }});
    if (!readSettingsFile(path, keys))
        return std::nullopt;
    return layout;
}

void writeWindowLayout(const std::string& path, const WindowLayout& layout)
{
    // Unknown values are written as 0, which positivePixels reads back as unknown, so a save
    // followed by a load keeps them unknown.
    auto text = [](const std::optional<int>& v) { return std::to_string(v.value_or(0)); };
    SettingsPairs pairs{{"MAIN_DISPLAY_HEIGHT", text(layout.height)}, {"MAIN_DISPLAY_WIDTH", text(layout.width)}};
    for (std::size_t i = 0; i < columnKeys.size(); ++i)
        pairs.emplace_back(columnKeys[i], text(layout.columns[i]));
    writeSettingsFile(path, pairs);
}

} // namespace zpt
