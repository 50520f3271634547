#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zpt {

// The keyer's command language: "<", a letter, ",", every field followed by ",",
// then ">". Every command of the program is composed here.
namespace keyer {

inline constexpr std::size_t preparedLimit = 116;   // the operator's prepared messages
inline constexpr std::size_t messageLimit = 120;    // exchange with its call, test messages
inline constexpr std::size_t callerLimit = 100;     // caller commands

// floor(percent x 2.55) in double precision: 100 % gives 254.
int levelFromPercent(int percent);
// level x 100 / 256, truncated: 255 gives 99.
int percentFromLevel(int level);

// <M,text,pitch,speed,level,> within the limit.
std::string messageCommand(std::string_view text, std::string_view pitch, std::string_view speed,
                           int level, std::size_t limit = messageLimit);
// <D,call,exchange1,exchange2,pitch,speed,level,>
std::string callerCommand(std::string_view call, std::string_view exchange1, std::string_view exchange2,
                          int pitch, int speed, int level);
std::string callCommand();                          // <C,>
std::string workedCallCommand(std::string_view call); // <X,call,>
std::string nameRepeatCommand();                    // <N,>
std::string numberRepeatCommand();                  // <R,>
std::string againCommand();                         // <A,>
std::string sCommand();                             // <S,>
std::string maximumLevelCommand(int level);         // <V,level,>
std::string minimumLevelCommand(int level);         // <U,level,>

} // namespace keyer
} // namespace zpt
