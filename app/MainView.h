#pragma once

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
    bool functionKeys = false;   // the nine F-key buttons
};

enum class TimeBoxColour { Normal, Running, Paused, Warning, Ended };

// What the main window shows; the core drives it, the window only displays.
class MainView {
public:
    virtual ~MainView() = default;

    virtual std::string entryText() const = 0;
    virtual void setEntryText(const std::string& text) = 0;
    virtual void focusEntry() = 0;

    virtual void setControls(const ControlStates& states) = 0;
    virtual void setRemainingTime(const std::string& text, TimeBoxColour colour) = 0;

    virtual void addLoggedQso(const LoggedQsoRow& row) = 0;
    virtual void clearLoggedQsos() = 0;

    // The bonus light: hidden, or shown green (window open) / red (closed).
    virtual void setBonusLight(bool visible, bool open) = 0;
};

} // namespace zpt
