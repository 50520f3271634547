#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace zpt {

// One row of the logged-QSO list: what was sent, then what was received.
struct LoggedQsoRow {
    std::string date;
    std::string utc;
    std::string sentCall;
    std::string sentName;
    std::string sentNumber;
    std::string rcvdCall;
    std::string rcvdName;
    std::string rcvdNumber;
};

// Which of the main window's controls are enabled.
struct ControlStates {
    bool start = true;
    bool pause = false;
    bool resume = false;
    bool stop = false;
    bool entryGroup = true;      // the QSO Entry group with the entry field
    bool functionKeys = false;   // the F1, F2, F3, F5, F6, F7 and F8 buttons
    bool editLog = false;        // the F12 - Edit Log button

    bool operator==(const ControlStates&) const = default;
};

enum class TimeBoxColour { Normal, Running, Paused, Warning, Ended };

inline constexpr int logColumnCount = 8;

// The captions that follow the contest.
struct ContestCaptions {
    std::string windowTitle;
    std::string f6Button;
    std::array<std::string, logColumnCount> columns;
};

// The window's size without the window manager's frame, and the list's column
// widths; a value that is not known is left as the window has it.
struct WindowLayout {
    std::optional<int> height;
    std::optional<int> width;
    std::array<std::optional<int>, logColumnCount> columns;
};

// What the main window shows; the core drives it, the window only displays.
class MainView {
public:
    virtual ~MainView() = default;

    virtual std::string entryText() const = 0;
    // Sets the entry text with the caret at its end.
    virtual void setEntryText(const std::string& text) = 0;
    virtual void focusEntry() = 0;

    virtual void setControls(const ControlStates& states) = 0;
    virtual void setRemainingTime(const std::string& text, TimeBoxColour colour) = 0;
    // Only the colour, leaving the text as it was.
    virtual void setRemainingColour(TimeBoxColour colour) = 0;
    // The caption of the label above the remaining-time box.
    virtual void setRemainingLabel(const std::string& text) = 0;

    // Adds the row at the bottom, makes it the list's focused row and scrolls it
    // into view; the keyboard stays where it is.
    virtual void addLoggedQso(const LoggedQsoRow& row) = 0;
    virtual void clearLoggedQsos() = 0;
    virtual std::size_t loggedQsoCount() const = 0;
    virtual LoggedQsoRow loggedQso(std::size_t index) const = 0;
    virtual void replaceLoggedQso(std::size_t index, const LoggedQsoRow& row) = 0;
    // Focuses and selects the row, scrolls it into view and gives the list the keyboard.
    virtual void selectLoggedQso(std::size_t index) = 0;
    // Gives the list the keyboard before a row is selected: the keys typed after
    // F12 go to the list even while F12 still waits its turn.
    virtual void focusLoggedQsos() = 0;
    // The row that has the list's focus; none when no row has it.
    virtual std::optional<std::size_t> focusedLoggedQso() const = 0;

    // The bonus light: hidden, or shown green (window open) / red (closed).
    virtual void setBonusLight(bool visible, bool open) = 0;

    // The once-a-second timers of the window: the session clock and the bonus window.
    virtual void setSessionTimer(bool running) = 0;
    virtual void setBonusTimer(bool running) = 0;

    virtual void setCaptions(const ContestCaptions& captions) = 0;

    virtual WindowLayout windowLayout() const = 0;
    virtual void applyWindowLayout(const WindowLayout& layout) = 0;

    // The status line under the three groups: the running score of the session.
    virtual void setLiveScore(const std::string&) {}
    // The "DUPE" mark beside the entry: the typed call is already in the log.
    virtual void setDupeMark(bool) {}
};

} // namespace zpt
