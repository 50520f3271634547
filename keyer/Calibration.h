#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zpt {

class KeyerLink;
class Sequencer;
class Prompts;

// The span of one slider of the keyer test window.
struct SliderRange {
    int lowest;
    int highest;
    int bring(int position) const { return position < lowest ? lowest : (position > highest ? highest : position); }
};

inline constexpr SliderRange volumeSliderRange{0, 100};
inline constexpr SliderRange speedSliderRange{10, 40};
inline constexpr SliderRange pitchSliderRange{200, 1000};

// Everything the keyer test window shows: slider positions, the test text,
// which controls take clicks, and the four calibration flags.
struct KeyerTestState {
    int maxVolume = 100; // percent
    int minVolume = 100; // percent
    std::string text;
    int speed = 40;      // words per minute
    int pitch = 200;     // Hz
    int volume = 100;    // percent

    bool maxSliderEnabled = true;
    bool maxStartEnabled = true;
    bool maxStopEnabled = true;
    bool minSliderEnabled = true;
    bool minStartEnabled = true;
    bool minStopEnabled = true;

    bool maxRunning = false;
    bool minRunning = false;
    bool maxStopped = false;
    bool minStopped = false;
};

inline constexpr const char* portNotConnectedText = "Port is not connected -- use the Port menu";
inline constexpr const char* unsuccessfulWriteText = "DEBUG:Unsuccessful write of";

// A slider value from the settings file: blanks around an optionally signed run
// of digits; anything else is no number. Huge values saturate, so they still
// land on the nearest end of the slider.
std::optional<int> sliderNumber(std::string_view value);

// The keyer test window's logic: the volume range calibration that steps the
// keyer's maximum or minimum level up once a second until the user says stop
// or the slider reaches its top, and the free test message. The window forwards its clicks and its two timers'
// ticks here and shows the state back.
class Calibration {
public:
    Calibration(KeyerLink& keyer, Sequencer& sequencer, Prompts& prompts);

    const KeyerTestState& state() const { return state_; }

    // Read at every showing, written at every closing.
    void readSettings(const std::string& path);
    void writeSettings(const std::string& path) const;

    // What the user did to the sliders and the text field.
    void setMaxVolume(int percent);
    void setMinVolume(int percent);
    void setText(std::string text);
    void setSpeed(int wpm);
    void setPitch(int hz);
    void setVolume(int percent);

    // False when no port is connected: the user was told, and the window closes.
    bool startMaximum();
    void stopMaximum();
    bool startMinimum();
    void stopMinimum();
    // The window closes: whichever calibration runs stops, as with its Stop button.
    void stopAll();

    // One second of each calibration timer.
    void maximumTick();
    void minimumTick();

    // <M,text,pitch,speed,level,> from the test message group.
    std::string testMessage() const;
    void sendTestMessage();

private:
    // One calibration's steps within a run: the position whose level went out
    // last, and the one whose calibration message went out last (what the user
    // has heard).
    struct Steps {
        std::optional<int> sent;
        std::optional<int> heard;
    };

    bool portConnected();
    void dialogSend(const std::string& command);
    // The position the next tick sends: the slider as the user left it, or one
    // step above the level sent last; none once that would reach the top.
    static std::optional<int> nextPosition(int shown, const Steps& steps);
    void sendStep(char letter, int& volume, Steps& steps, const bool& stopped);

    KeyerLink& keyer_;
    Sequencer& sequencer_;
    Prompts& prompts_;
    KeyerTestState state_;
    Steps maxSteps_;
    Steps minSteps_;
};

} // namespace zpt
