#include "softkeyer/KeyerState.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "core/TextFile.h"

namespace zpt::softkeyer {
namespace {

std::optional<int> smallNumber(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

KeyerState::KeyerState(std::string path) : path_(std::move(path))
{
    if (path_.empty())
        return;
    // Only a plain file is read: opening a pipe put in its place would wait for ever.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    // A damaged or foreign line leaves its default in place.
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string_view key(line.data(), eq);
        const auto value = smallNumber(std::string_view(line).substr(eq + 1));
        if (!value)
            continue;
        if (key == "TOP_LEVEL")
            top_ = std::min(*value, 255);
        else if (key == "BOTTOM_LEVEL")
            bottom_ = std::min(*value, 255);
        else if (key == "EDGE_MS")
            edgeMs_ = std::clamp(*value, 2, 8);
    }
}

bool KeyerState::setTop(int level)
{
    top_ = std::clamp(level, 0, 255);
    return save();
}

bool KeyerState::setBottom(int level)
{
    bottom_ = std::clamp(level, 0, 255);
    return save();
}

bool KeyerState::setEdgeMs(int ms)
{
    edgeMs_ = std::clamp(ms, 2, 8);
    return save();
}

double KeyerState::amplitudeFor(int level) const
{
    const double position = bottom_ + (top_ - bottom_) * (std::clamp(level, 0, 255) / 255.0);
    return position / 255.0;
}

bool KeyerState::save() const
{
    if (path_.empty())
        return true;
    // The program's replace writer: a temporary file of its own, flushed to disk
    // and renamed over the old one, so a crash or a second keyer writing at the
    // same moment leaves either the old levels or the new ones, never half a file.
    try {
        replaceFile(path_, "TOP_LEVEL=" + std::to_string(top_) + "\r\nBOTTOM_LEVEL=" + std::to_string(bottom_) +
                               "\r\nEDGE_MS=" + std::to_string(edgeMs_) + "\r\n");
    } catch (const FileError&) {
        return false;
    }
    return true;
}

} // namespace zpt::softkeyer
