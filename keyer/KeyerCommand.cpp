#include "keyer/KeyerCommand.h"

#include <cmath>

#include "engine/Utility.h"

namespace zpt::keyer {
namespace {

std::string frame(char letter, std::initializer_list<std::string_view> fields)
{
    std::string out{'<', letter, ','};
    for (const auto field : fields) {
        out += field;
        out += ',';
    }
    out += '>';
    return out;
}

} // namespace

int levelFromPercent(int percent) { return static_cast<int>(std::floor(percent * 2.55)); }
int percentFromLevel(int level) { return level * 100 / 256; }

std::string messageCommand(std::string_view text, std::string_view pitch, std::string_view speed, int level,
                           std::size_t limit)
{
    const std::string levelText = std::to_string(level);
    return boundedCopy(frame('M', {text, pitch, speed, levelText}), limit);
}

std::string callerCommand(std::string_view call, std::string_view exchange1, std::string_view exchange2, int pitch,
                          int speed, int level)
{
    const std::string p = std::to_string(pitch), s = std::to_string(speed), l = std::to_string(level);
    return boundedCopy(frame('D', {call, exchange1, exchange2, p, s, l}), callerLimit);
}

std::string callCommand() { return frame('C', {}); }
std::string workedCallCommand(std::string_view call) { return frame('X', {call}); }
std::string nameRepeatCommand() { return frame('N', {}); }
std::string numberRepeatCommand() { return frame('R', {}); }
std::string againCommand() { return frame('A', {}); }
std::string sCommand() { return frame('S', {}); }
std::string maximumLevelCommand(int level) { return frame('V', {std::to_string(level)}); }
std::string minimumLevelCommand(int level) { return frame('U', {std::to_string(level)}); }

} // namespace zpt::keyer
