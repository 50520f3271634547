// The settings-file reader: any bytes a hand-edited ".rst" file may hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MemoryFile.h"
#include "settings/SettingsFile.h"

using namespace zpt;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A key or value never carries the separator or a line end.
void requireClean(const std::string& text)
{
    require(text.find('=') == std::string::npos);
    require(text.find('\n') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The whole input as one line, then as a file.
    if (const auto line = splitSettingsLine(bytes)) {
        require(line->key.find('=') == std::string::npos);
        require(line->value.find('=') == std::string::npos);
    } else {
        require(bytes.empty());
    }

    const std::string& path = file.fill(data, size);
    const SettingsPairs pairs = readSettingsPairs(path);
    for (const auto& [key, value] : pairs) {
        requireClean(key);
        requireClean(value);
    }

    // Known keys are applied in file order; the last occurrence is what stays.
    std::string last;
    std::size_t applied = 0;
    const std::vector<SettingsKey> keys{
        {"USERCALL", [&](const std::string& value) { last = value; ++applied; }},
        {"SESSION_DURATION", [&](const std::string& value) { requireClean(value); }},
    };
    require(readSettingsFile(path, keys));
    std::size_t expected = 0;
    std::string expectedLast;
    for (const auto& [key, value] : pairs) {
        if (selectListItem({"USERCALL"}, key)) {
            ++expected;
            expectedLast = value;
        }
    }
    require(applied == expected);
    require(last == expectedLast);

    settingsYes(bytes);
    return 0;
}
