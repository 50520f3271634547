#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zpt {

// The caller pool file: one caller per line, each line a caller command with a
// signed pitch offset where the command carries the pitch:
//   <D,call,exchange1,exchange2,pitch offset,speed,level,>
namespace pool {

// A pool line is read with at most this many characters.
inline constexpr std::size_t lineReadLimit = 100;

// The pieces of a line split at commas, empty pieces dropped: a run of commas is
// one separator, and a leading or trailing comma gives no piece.
std::vector<std::string> commaPieces(std::string_view line);

// The line as the reader takes it: its first 100 characters.
std::string_view readablePart(std::string_view line);

// Whether the line (as read) is taken as a caller at all: it holds a ">".
bool isCallerLine(std::string_view line);

// One caller of the pool as the reader sees it. The texts are passed on as they
// stand, blanks included; only the pitch offset is read as a number.
struct PoolCaller {
    std::string call;
    std::string exchange1;   // name, or the report in ARRL DX CW
    std::string exchange2;   // member number, or the power in ARRL DX CW
    std::int32_t pitchOffset = 0;
    std::string speed;
    std::string level;
};

// The caller of a line, or nothing when the line holds no ">" or fewer than
// eight pieces. Pieces beyond the eighth are ignored.
std::optional<PoolCaller> readPoolLine(std::string_view line);

// Every line of the pool file (CR LF or LF). Throws FileError when it cannot be read.
std::vector<std::string> readPoolFile(const std::string& path);

} // namespace pool
} // namespace zpt
