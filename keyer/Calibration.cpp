#include "keyer/Calibration.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/Prompts.h"
#include "core/Sequencer.h"
#include "keyer/KeyerCommand.h"
#include "morse/MorseWalker.h"
#include "core/KeyerLink.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

constexpr std::chrono::milliseconds levelToMessagePause{500};
constexpr int calibrationStep = 5;
constexpr const char* calibrationText = "VVV";
constexpr const char* calibrationPitch = "500";
constexpr int calibrationWpm = 20;
constexpr const char* calibrationSpeed = "20";

// How long the keyer sounds the calibration message, with a margin for the
// sound card's buffer of the software keyer.
std::chrono::milliseconds calibrationToneLength()
{
    const std::string text = calibrationText;
    morse::MorseWalker<std::string> walker(text);
    morse::UnitMark mark;
    std::uint32_t units = 0;
    while (walker.next(mark))
        units = mark.up;
    return std::chrono::milliseconds(units * 1200 / calibrationWpm + 250);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::optional<int> sliderNumber(std::string_view value)
{
    while (!value.empty() && isBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back()))
        value.remove_suffix(1);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    if (value.empty())
        return std::nullopt;
    long long magnitude = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (magnitude < std::numeric_limits<int>::max())
            magnitude = magnitude * 10 + (c - '0');
    }
    if (magnitude > std::numeric_limits<int>::max())
        magnitude = std::numeric_limits<int>::max();
    return static_cast<int>(negative ? -magnitude : magnitude);
}

Calibration::Calibration(KeyerLink& keyer, Sequencer& sequencer, Prompts& prompts)
    : keyer_(keyer), sequencer_(sequencer), prompts_(prompts)
{
}

void Calibration::readSettings(const std::string& path)
{
    // A hand-edited value that is no number leaves its slider where it was,
    // so the window still opens.
    const auto slider = [](int& position, SliderRange range) {
        return [&position, range](const std::string& value) {
            if (const auto number = sliderNumber(value))
                position = range.bring(*number);
        };
    };
    readSettingsFile(path, {
                               {"SET_MAX_VOLUME", slider(state_.maxVolume, volumeSliderRange)},
                               {"SET_MIN_VOLUME", slider(state_.minVolume, volumeSliderRange)},
                               {"MSG1_TEXT", [this](const std::string& value) { state_.text = value; }},
                               {"MSG1_SPEED", slider(state_.speed, speedSliderRange)},
                               {"MSG1_PITCH", slider(state_.pitch, pitchSliderRange)},
                               {"MSG1_VOLUME", slider(state_.volume, volumeSliderRange)},
                           });
}

void Calibration::writeSettings(const std::string& path) const
{
    writeSettingsFile(path, {
                                {"SET_MAX_VOLUME", std::to_string(state_.maxVolume)},
                                {"SET_MIN_VOLUME", std::to_string(state_.minVolume)},
                                {"MSG1_TEXT", state_.text},
                                {"MSG1_SPEED", std::to_string(state_.speed)},
                                {"MSG1_PITCH", std::to_string(state_.pitch)},
                                {"MSG1_VOLUME", std::to_string(state_.volume)},
                            });
}

void Calibration::setMaxVolume(int percent) { state_.maxVolume = volumeSliderRange.bring(percent); }
void Calibration::setMinVolume(int percent) { state_.minVolume = volumeSliderRange.bring(percent); }
void Calibration::setText(std::string text) { state_.text = std::move(text); }
void Calibration::setSpeed(int wpm) { state_.speed = speedSliderRange.bring(wpm); }
void Calibration::setPitch(int hz) { state_.pitch = pitchSliderRange.bring(hz); }
void Calibration::setVolume(int percent) { state_.volume = volumeSliderRange.bring(percent); }

bool Calibration::portConnected()
{
    if (keyer_.portConnected())
        return true;
    prompts_.message(portNotConnectedText);
    return false;
}

void Calibration::dialogSend(const std::string& command)
{
    if (!portConnected())
        return;
    if (!keyer_.writeToPort(command))
        prompts_.message(std::string(unsuccessfulWriteText) + command);
}

bool Calibration::startMaximum()
{
    if (!portConnected())
        return false;
    state_.maxStopped = false;
    state_.maxStartEnabled = false;
    state_.maxStopEnabled = true;
    state_.maxVolume = 0;
    maxSteps_ = {};
    state_.maxSliderEnabled = true;
    state_.maxRunning = true;
    return true;
}

void Calibration::stopMaximum()
{
    state_.maxSliderEnabled = false;
    state_.maxStartEnabled = true;
    state_.maxStopEnabled = false;
    state_.maxStopped = true;
    state_.maxRunning = false;
    state_.minStartEnabled = true;
    state_.minStopEnabled = false;
}

bool Calibration::startMinimum()
{
    if (!portConnected())
        return false;
    state_.minStopped = false;
    state_.minStartEnabled = false;
    state_.minStopEnabled = true;
    state_.minVolume = 1;
    minSteps_ = {};
    state_.minSliderEnabled = true;
    state_.minRunning = true;
    return true;
}

void Calibration::stopMinimum()
{
    state_.minSliderEnabled = false;
    state_.minStartEnabled = true;
    state_.minStopEnabled = false;
    state_.minStopped = true;
    state_.minRunning = false;
    state_.maxStartEnabled = true;
    state_.maxStopEnabled = false;
}

std::optional<int> Calibration::nextPosition(int shown, const Steps& steps)
{
    const int position = steps.sent && *steps.sent == shown ? shown + calibrationStep : shown;
    if (position >= volumeSliderRange.highest)
        return std::nullopt;
    return position;
}

// One step: the slider moves to the level and shows it, the level goes out,
// half a second for the keyer to take it, then the calibration message at that
// level. The keyer sounds it at the limit just set and drops whatever of the
// step before had not started, and the next step waits until the message has
// been heard: what sounds when the user presses Stop is the level the keyer
// keeps. Stop in the half second before the message leaves it unsent and puts
// back the level heard last.
void Calibration::sendStep(char letter, int& volume, Steps& steps, const bool& stopped)
{
    const int position = volume;
    const int level = keyer::levelFromPercent(position);
    steps.sent = position;
    dialogSend(letter == 'V' ? keyer::maximumLevelCommand(level) : keyer::minimumLevelCommand(level));
    sequencer_.wait(levelToMessagePause);
    sequencer_.then([this, letter, position, level, &volume, &steps, &stopped] {
        if (stopped) {
            if (steps.heard && *steps.heard != position) {
                const int heard = keyer::levelFromPercent(*steps.heard);
                dialogSend(letter == 'V' ? keyer::maximumLevelCommand(heard) : keyer::minimumLevelCommand(heard));
                volume = *steps.heard;
                steps.sent = steps.heard;
            }
            return;
        }
        dialogSend(keyer::messageCommand(calibrationText, calibrationPitch, calibrationSpeed, level,
                                         keyer::messageLimit));
        steps.heard = position;
        sequencer_.wait(calibrationToneLength());
    });
}

// A tick that finds a step still running (its message still sounding, a message
// box of it still open, or a sequence of the main window still going out)
// leaves this second out.
void Calibration::maximumTick()
{
    // While both calibrations run, neither sends: the user must stop one first.
    if (sequencer_.busy() || !state_.maxRunning || state_.minRunning || !state_.maxSliderEnabled)
        return;
    const auto position = nextPosition(state_.maxVolume, maxSteps_);
    if (!position)
        return;
    state_.maxVolume = *position;
    sequencer_.act([this] { sendStep('V', state_.maxVolume, maxSteps_, state_.maxStopped); });
}

// Like the maximum, the minimum falls silent once its slider has reached the top.
void Calibration::minimumTick()
{
    if (sequencer_.busy() || !state_.minRunning || state_.maxRunning || !state_.minSliderEnabled ||
        state_.minVolume <= volumeSliderRange.lowest)
        return;
    const auto position = nextPosition(state_.minVolume, minSteps_);
    if (!position)
        return;
    state_.minVolume = *position;
    sequencer_.act([this] { sendStep('U', state_.minVolume, minSteps_, state_.minStopped); });
}

void Calibration::stopAll()
{
    if (state_.maxRunning)
        stopMaximum();
    if (state_.minRunning)
        stopMinimum();
}

std::string Calibration::testMessage() const
{
    return keyer::messageCommand(state_.text, std::to_string(state_.pitch), std::to_string(state_.speed),
                                 keyer::levelFromPercent(state_.volume), keyer::messageLimit);
}

void Calibration::sendTestMessage() { dialogSend(testMessage()); }

} // namespace zpt
