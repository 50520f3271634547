/*
 * Scans the arguments for the trainer's own --help and --version before the window toolkit sees
 * them, and prints the answer to the given stream. The first of these two options that is found
 * ends the run with status 0. Any other argument is passed over.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "core/Version.h"

namespace zpt {

std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out)
{
    // The scan starts at 1 to skip the program name. Unknown arguments don't stop it, so
    // "-platform offscreen -v" still prints the version.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--version" || arg == "-v") {
            out << "ZPT-Simulator " << programVersion << '\n';
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            out << "Usage: ZPT-Simulator [--help] [--version] [Qt options]\n"
                   "A Morse-code (CW) contest trainer: practise a short contest against simulated\n"
                   "callers sent to a hardware keyer or to the software keyer (zpt-softkeyer).\n"
                   "\n"
                   "  -h, --help     show this help and exit\n"
                   "  -v, --version  show the version and exit\n"
                   "\n"
                   "Settings, caller pools and logs are kept in the program's folder when you can\n"
                   "write it, else in $XDG_DATA_HOME/ZPT-Simulator (~/.local/share/ZPT-Simulator).\n"
                   "The window toolkit's own options (-platform, -style, ...) are accepted too.\n";
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace zpt
