#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace zpt::e2e {

// A virtual X display (Xvfb) of our own, on the first free display number, and the
// key presses and window look-ups made on it with xdotool.
class VirtualDisplay {
public:
    // Starts the display; available() tells whether it came up.
    VirtualDisplay();

    bool available() const { return !name_.empty(); }
    const std::string& name() const { return name_; }   // ":99"
    std::string environment() const { return "DISPLAY=" + name_; }

    // The first visible window whose title matches, waiting at most the time.
    std::optional<std::string> waitForWindow(const std::string& titlePattern,
                                             std::chrono::milliseconds timeout);
    bool windowShown(const std::string& titlePattern);
    std::vector<std::string> windows(const std::string& titlePattern);
    std::string windowTitle(const std::string& window);
    // Waits until no visible window has the title.
    bool waitForWindowGone(const std::string& titlePattern, std::chrono::milliseconds timeout);

    // Gives the window the keyboard, then presses keys ("F1", "Return", "alt+f").
    bool focus(const std::string& window);
    bool key(const std::string& window, const std::vector<std::string>& keys);
    bool type(const std::string& window, const std::string& text);
    // Keys to whatever has the keyboard now (an open menu, for one).
    bool pressKeys(const std::vector<std::string>& keys);
    // A click of the left button at a point of the window.
    bool click(const std::string& window, int x, int y);

    // Starts a window manager (openbox) on the display and waits until it runs;
    // false when it does not come up.
    bool startWindowManager();
    // The window's own size, without the frame a window manager draws round it.
    std::optional<std::pair<int, int>> windowSize(const std::string& window);
    // The frame drawn round the window (left, right, top, bottom), once the window
    // manager has put one there within the time.
    std::optional<std::vector<int>> waitForFrame(const std::string& window, std::chrono::milliseconds timeout);

private:
    std::optional<std::string> xdotool(const std::vector<std::string>& args);

    std::optional<std::string> run(std::vector<std::string> argv);

    std::unique_ptr<ChildProcess> server_;
    std::string name_;
    std::unique_ptr<ChildProcess> windowManager_;   // ends before the server
};

bool toolInstalled(const std::string& name);

} // namespace zpt::e2e
