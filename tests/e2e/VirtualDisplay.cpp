/*
 * Runs a private Xvfb server and drives the windows on it with xdotool and xprop, each started as
 * a child process. The constructor starts Xvfb and reads back the display number it chose, and all
 * later tools go through run, which passes environment() and allows each command 10 seconds. The
 * wait methods poll every 100 ms until a window appears, goes away or gets a frame, or until their
 * deadline passes. key and type focus the window before sending input, while pressKeys sends to
 * whatever already has focus, for menus that have just opened.
 */
#include "VirtualDisplay.h"

#include <sstream>
#include <thread>

#include <unistd.h>

namespace zpt::e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto pollStep = std::chrono::milliseconds(100);

// Empty lines are dropped, so the trailing newline of a tool's output never yields an empty window
// id.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

} // namespace

// Only these three folders are checked, not PATH. The file must be executable by this user.
bool toolInstalled(const std::string& name)
{
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (::access((std::string(folder) + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

VirtualDisplay::VirtualDisplay()
{
    if (!toolInstalled("Xvfb"))
        return;
    // The server writes the display number it took to our pipe: no guessing of
    // free numbers, so several test runs can share the machine.
    server_ = std::make_unique<ChildProcess>(ChildOptions{
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {}, {}, {}});
    // Xvfb answers with a bare number such as "5", which becomes ":5". If nothing comes within 20
    // seconds, or the line is empty, name_ stays empty.
    const auto number = server_->readLine(std::chrono::seconds(20));
    if (number && !number->empty())
        name_ = ":" + *number;
}

std::optional<std::string> VirtualDisplay::run(std::vector<std::string> argv)
{
    return runCommand(ChildOptions{std::move(argv), {environment()}, {}, {}}, std::chrono::seconds(10));
}

std::optional<std::string> VirtualDisplay::xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

std::vector<std::string> VirtualDisplay::windows(const std::string& titlePattern)
{
    // xdotool exits 1 when nothing matches.
    const auto out = xdotool({"search", "--onlyvisible", "--name", titlePattern});
    // An empty optional from run is taken as no match.
    return out ? splitLines(*out) : std::vector<std::string>{};
}

bool VirtualDisplay::windowShown(const std::string& titlePattern) { return !windows(titlePattern).empty(); }

std::optional<std::string> VirtualDisplay::waitForWindow(const std::string& titlePattern,
                                                         std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto found = windows(titlePattern);
        // When several windows match, the last id xdotool listed is returned.
        if (!found.empty())
            return found.back();
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pollStep);
    }
}

bool VirtualDisplay::waitForWindowGone(const std::string& titlePattern, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    // This returns true at once if no matching window is shown at the start.
    while (windowShown(titlePattern)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pollStep);
    }
    return true;
}

std::string VirtualDisplay::windowTitle(const std::string& window)
{
    const auto out = xdotool({"getwindowname", window});
    if (!out)
        return {};
    auto title = *out;
    // Trailing newlines and carriage returns from xdotool's output are stripped, so the title
    // compares as shown.
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
        title.pop_back();
    return title;
}

bool VirtualDisplay::focus(const std::string& window)
{
    // No window manager runs here, so the focus is set directly; the keys then go
    // through the X test extension as real presses (Qt ignores sent events).
    return xdotool({"windowfocus", "--sync", window}).has_value();
}

bool VirtualDisplay::key(const std::string& window, const std::vector<std::string>& keys)
{
    // If the focus cannot be set, no key is sent.
    if (!focus(window))
        return false;
    return pressKeys(keys);
}

bool VirtualDisplay::type(const std::string& window, const std::string& text)
{
    if (!focus(window))
        return false;
    // Each character is typed 40 ms apart.
    return xdotool({"type", "--delay", "40", text}).has_value();
}

bool VirtualDisplay::pressKeys(const std::vector<std::string>& keys)
{
    // Each key is pressed 60 ms apart, and keys go to the currently focused window.
    std::vector<std::string> args{"key", "--delay", "60"};
    args.insert(args.end(), keys.begin(), keys.end());
    return xdotool(args).has_value();
}

bool VirtualDisplay::click(const std::string& window, int x, int y)
{
    // The pointer moves to x and y relative to the window's corner, then the left button is
    // clicked once.
    return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"})
        .has_value();
}

bool VirtualDisplay::startWindowManager()
{
    // This needs a running display plus openbox and xprop. Without them it returns false and
    // starts nothing.
    if (!available() || !toolInstalled("openbox") || !toolInstalled("xprop"))
        return false;
    // Kept as a member, so openbox lives as long as this object does.
    windowManager_ = std::make_unique<ChildProcess>(
        ChildOptions{{"openbox", "--sm-disable"}, {environment()}, {}, {}});
    // A running window manager names its check window on the root window.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        const auto check = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        if (check && check->find("window id") != std::string::npos)
            return true;
        std::this_thread::sleep_for(pollStep);
    }
    return false;
}

std::optional<std::pair<int, int>> VirtualDisplay::windowSize(const std::string& window)
{
    const auto out = xdotool({"getwindowgeometry", "--shell", window});
    if (!out)
        return std::nullopt;
    // The -1 starting values mark a field not yet seen. For example, "WIDTH=640" yields 640, and
    // if either field is missing the result is empty.
    int width = -1;
    int height = -1;
    for (const auto& line : splitLines(*out)) {
        if (line.rfind("WIDTH=", 0) == 0)
            width = std::stoi(line.substr(6));
        else if (line.rfind("HEIGHT=", 0) == 0)
            height = std::stoi(line.substr(7));
    }
    if (width < 0 || height < 0)
        return std::nullopt;
    return std::pair{width, height};
}

std::optional<std::vector<int>> VirtualDisplay::waitForFrame(const std::string& window,
                                                             std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4" once the frame is there.
        const auto out = run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
        const auto equals = out ? out->find('=') : std::string::npos;
        if (equals != std::string::npos) {
            std::vector<int> extents;
            // For "1, 1, 22, 4" the text after the '=' splits at the commas into {1, 1, 22, 4},
            // and stoi skips each leading space. Output without an '=', or with any count but
            // four, means polling goes on.
            std::istringstream in(out->substr(equals + 1));
            std::string number;
            while (std::getline(in, number, ','))
                extents.push_back(std::stoi(number));
            if (extents.size() == 4)
                return extents;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pollStep);
    }
}

} // namespace zpt::e2e
