#pragma once

#include <optional>
#include <ostream>

namespace zpt {

// The trainer's own command-line options, looked at before any window or file is
// made: --help and --version answer and end the run. Every other argument is
// left to the window toolkit (-platform, -style, ...).
// Returns the exit status when the run ends here.
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out);

} // namespace zpt
