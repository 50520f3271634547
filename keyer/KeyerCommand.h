#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zpt {

// The keyer's command language: "<", a letter, ",", every field followed by ",",
// then ">". Every command of the program is composed here.
//
// Two promises hold for every command that leaves this file:
// - a "," "<" or ">" inside a field is sent as a blank, because the keyer would
//   take it for the end of the field or of the command and shift every field after it;
// - a command never leaves without its closing ",>": when it would be longer than
//   its limit, its text is shortened instead of the command being cut.
namespace keyer {

inline constexpr std::size_t preparedLimit = 116;   // the operator's prepared messages
inline constexpr std::size_t messageLimit = 120;    // exchange with its call, test messages
inline constexpr std::size_t callerLimit = 100;     // caller commands
inline constexpr std::size_t workedCallWidth = 12;  // the call of the worked call command

// floor(percent x 2.55) in double precision: 100 % gives 254.
int levelFromPercent(int percent);
// level x 100 / 256, truncated: 255 gives 99.
int percentFromLevel(int level);

// The text with every frame character ("," "<" ">") replaced by a blank.
std::string fieldText(std::string_view text);

// "<", letter, ",", each field (frame characters blanked) followed by ",", ">".
// When that is longer than limit, the fields named in shrinkOrder (indices into
// fields, first named first) lose characters from their ends until it fits; a
// command whose frame alone exceeds the limit is returned whole rather than cut.
std::string composeCommand(char letter, std::vector<std::string> fields, std::size_t limit,
                           std::initializer_list<std::size_t> shrinkOrder);

// The fields of a command framed as above ("<M,a,b,>" gives a and b), or nothing
// when the text is not such a command.
struct CommandParts {
    char letter = 0;
    std::vector<std::string> fields;
};
std::optional<CommandParts> splitCommand(std::string_view command);

// <M,text,pitch,speed,level,> within the limit; a long text is shortened.
std::string messageCommand(std::string_view text, std::string_view pitch, std::string_view speed,
                           int level, std::size_t limit = messageLimit);
// <D,call,exchange1,exchange2,pitch,speed,level,> within 100 characters. Speed and
// level come from the pool line as its text, so they are passed on as they stand.
std::string callerCommand(std::string_view call, std::string_view exchange1, std::string_view exchange2,
                          int pitch, std::string_view speed, std::string_view level);
std::string callCommand();                          // <C,>
std::string workedCallCommand(std::string_view call); // <X,call,>, the call at most 12
std::string nameRepeatCommand();                    // <N,>
std::string numberRepeatCommand();                  // <R,>
std::string againCommand();                         // <A,>
std::string sCommand();                             // <S,>
std::string maximumLevelCommand(int level);         // <V,level,>
std::string minimumLevelCommand(int level);         // <U,level,>

} // namespace keyer
} // namespace zpt
