/*
 * Builds the Arduino setup dialog, with a volume range group and a test message group, and
 * connects every control to the calibration object. Each click, slider move and timer tick calls
 * the calibration first, and showState then redraws every control from the calibration's state.
 * Signals are blocked during that redraw, so values written back to the controls do not reach the
 * calibration a second time. Two one-second timers run from construction onward, and they tick
 * even while the dialog is hidden. The calibration's settings are read at every showing and
 * written after every closing.
 */
#include "keyer/ui/ArduinoTests.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/Widgets.h"

namespace zpt {
namespace {

// One tick a second for both calibration timers.
constexpr int timerIntervalMs = 1000;

QSlider* makeSlider(const char* name, SliderRange range, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(range.lowest, range.highest);
    slider->setMinimumWidth(220);
    return slider;
}

// The minimum width fits five digits, so the layout does not shift as a value grows, for example
// from 5 to 100.
QLabel* makeValueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance("00000"));
    return label;
}

void setSlider(QSlider* slider, QLabel* label, int position, bool enabled)
{
    // Without the blocker, valueChanged would call the calibration's setter with the value it just
    // supplied.
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
    slider->setEnabled(enabled);
    // Set here directly, because the blocked signal no longer updates the label.
    label->setText(QString::number(position));
}

} // namespace

TfmArduinoTests::TfmArduinoTests(KeyerLink& keyer, Sequencer& sequencer, Prompts& prompts, QWidget* parent)
    : QDialog(parent), calibration_(keyer, sequencer, prompts)
{
    setObjectName("fmArduinoTests");
    setWindowTitle("Arduino Setup and Tests");

    moInstruct = new QPlainTextEdit(this);
    moInstruct->setObjectName("moInstruct");
    moInstruct->setReadOnly(true);
    moInstruct->setPlainText("Use this dialog to set the max and min volumes and to send some test messages.\n"
                             "To set the max min volume range do the following\n"
                             "1. Click the Start button associated with the Max volume\n"
                             "2. When the volume reaches the desired maximum level click on the Stop button\n"
                             "3. Repeat the process with the Start/Stop buttons associated with the minimum "
                             "level.");
    // Six text lines plus a 12 px margin, enough to show the five lines of the instructions.
    moInstruct->setFixedHeight(QFontMetrics(moInstruct->font()).lineSpacing() * 6 + 12);

    auto* gbRange = new QGroupBox("  Set Volume Range  ", this);
    tbMaxVolume = makeSlider("tbMaxVolume", volumeSliderRange, gbRange);
    // Only the maximum slider shows tick marks, one for each value.
    tbMaxVolume->setTickPosition(QSlider::TicksBelow);
    tbMaxVolume->setTickInterval(1);
    lblMaxVol = makeValueLabel("lblMaxVol", gbRange);
    bnSetMaxVol = makeButton(gbRange, "Start", "bnSetMaxVol");
    bnSetMaxVol->setToolTip("Click to begin volume increases. Click stop when desired max is reached");
    bnStopMaxVol = makeButton(gbRange, "Stop", "bnStopMaxVol");
    bnStopMaxVol->setToolTip("Click on Stop when volume reaches the desired maximum");
    tbMinVolume = makeSlider("tbMinVolume", volumeSliderRange, gbRange);
    lblMinVol = makeValueLabel("lblMinVol", gbRange);
    bnSetMinVol = makeButton(gbRange, "Start", "bnSetMinVol");
    bnStopMinVol = makeButton(gbRange, "Stop", "bnStopMinVol");

    auto* rangeGrid = new QGridLayout(gbRange);
    rangeGrid->addWidget(new QLabel("Max ", gbRange), 0, 0);
    rangeGrid->addWidget(tbMaxVolume, 0, 1);
    rangeGrid->addWidget(lblMaxVol, 0, 2);
    rangeGrid->addWidget(bnSetMaxVol, 0, 3);
    rangeGrid->addWidget(bnStopMaxVol, 0, 4);
    rangeGrid->addWidget(new QLabel("Min", gbRange), 1, 0);
    rangeGrid->addWidget(tbMinVolume, 1, 1);
    rangeGrid->addWidget(lblMinVol, 1, 2);
    rangeGrid->addWidget(bnSetMinVol, 1, 3);
    rangeGrid->addWidget(bnStopMinVol, 1, 4);

    auto* gbMessage = new QGroupBox("  Test Message  ", this);
    ebMsg1 = new QLineEdit(gbMessage);
    ebMsg1->setObjectName("ebMsg1");
    tbSpeedMsg1 = makeSlider("tbSpeedMsg1", speedSliderRange, gbMessage);
    tbPitchMsg1 = makeSlider("tbPitchMsg1", pitchSliderRange, gbMessage);
    tbVolumeMsg1 = makeSlider("tbVolumeMsg1", volumeSliderRange, gbMessage);
    lblSpeedMsg1 = makeValueLabel("lblSpeedMsg1", gbMessage);
    lblPitchMsg1 = makeValueLabel("lblPitchMsg1", gbMessage);
    lblVolumeMsg1 = makeValueLabel("lblVolumeMsg1", gbMessage);
    bnSendMsg1 = makeButton(gbMessage, "Send", "bnSendMsg1");

    auto* messageGrid = new QGridLayout(gbMessage);
    messageGrid->addWidget(new QLabel("Text", gbMessage), 0, 0);
    messageGrid->addWidget(ebMsg1, 0, 1, 1, 2);
    messageGrid->addWidget(new QLabel("Speed", gbMessage), 1, 0);
    messageGrid->addWidget(tbSpeedMsg1, 1, 1);
    messageGrid->addWidget(lblSpeedMsg1, 1, 2);
    messageGrid->addWidget(new QLabel("Pitch", gbMessage), 2, 0);
    messageGrid->addWidget(tbPitchMsg1, 2, 1);
    messageGrid->addWidget(lblPitchMsg1, 2, 2);
    messageGrid->addWidget(new QLabel("Volume", gbMessage), 3, 0);
    messageGrid->addWidget(tbVolumeMsg1, 3, 1);
    messageGrid->addWidget(lblVolumeMsg1, 3, 2);
    messageGrid->addWidget(bnSendMsg1, 4, 2);

    auto* column = new QVBoxLayout(this);
    column->addWidget(moInstruct);
    column->addWidget(gbRange);
    column->addWidget(gbMessage);

    connect(bnSetMaxVol, &QPushButton::clicked, this, &TfmArduinoTests::bnSetMaxVolClick);
    connect(bnStopMaxVol, &QPushButton::clicked, this, &TfmArduinoTests::bnStopMaxVolClick);
    connect(bnSetMinVol, &QPushButton::clicked, this, &TfmArduinoTests::bnSetMinVolClick);
    connect(bnStopMinVol, &QPushButton::clicked, this, &TfmArduinoTests::bnStopMinVolClick);
    connect(bnSendMsg1, &QPushButton::clicked, this, &TfmArduinoTests::bnSendMsg1Click);
    // A slider move can change other values or enabled states in the calibration, so the whole
    // window is redrawn after each move.
    connect(tbMaxVolume, &QSlider::valueChanged, this, [this](int v) { calibration_.setMaxVolume(v); showState(); });
    connect(tbMinVolume, &QSlider::valueChanged, this, [this](int v) { calibration_.setMinVolume(v); showState(); });
    connect(tbSpeedMsg1, &QSlider::valueChanged, this, [this](int v) { calibration_.setSpeed(v); showState(); });
    connect(tbPitchMsg1, &QSlider::valueChanged, this, [this](int v) { calibration_.setPitch(v); showState(); });
    connect(tbVolumeMsg1, &QSlider::valueChanged, this, [this](int v) { calibration_.setVolume(v); showState(); });
    // textEdited fires only for the user's own typing, never for setText, so showState's
    // write-back does not return here; no redraw follows a text edit.
    connect(ebMsg1, &QLineEdit::textEdited, this,
            [this](const QString& text) { calibration_.setText(toLocal(text)); });

    // The timers tick from creation for the whole run, also while the window is
    // hidden; only the calibration's flags decide whether a tick sends.
    tmSetMaxVol = new QTimer(this);
    tmSetMaxVol->setObjectName("tmSetMaxVol");
    tmSetMaxVol->setInterval(timerIntervalMs);
    connect(tmSetMaxVol, &QTimer::timeout, this, &TfmArduinoTests::tmSetMaxVolTimer);
    tmSetMaxVol->start();
    tmSetMinVol = new QTimer(this);
    tmSetMinVol->setObjectName("tmSetMinVol");
    tmSetMinVol->setInterval(timerIntervalMs);
    connect(tmSetMinVol, &QTimer::timeout, this, &TfmArduinoTests::tmSetMinVolTimer);
    tmSetMinVol->start();

    // Shows the calibration's initial state before any settings file has been read.
    showState();
}

void TfmArduinoTests::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An empty path skips the file both when reading here and when writing in done.
    if (!settingsPath_.empty())
        calibration_.readSettings(settingsPath_);
    showState();
}

void TfmArduinoTests::done(int result)
{
    // Close first: a settings file that cannot be written is reported, but must
    // not keep the window open. A calibration does not go on sounding behind a
    // closed window.
    calibration_.stopAll();
    // Redrawn after stopAll so that a later showing starts with the Start and Stop buttons in
    // their stopped state.
    showState();
    QDialog::done(result);
    if (!settingsPath_.empty())
        calibration_.writeSettings(settingsPath_);
}

void TfmArduinoTests::showState()
{
    const KeyerTestState& s = calibration_.state();
    setSlider(tbMaxVolume, lblMaxVol, s.maxVolume, s.maxSliderEnabled);
    setSlider(tbMinVolume, lblMinVol, s.minVolume, s.minSliderEnabled);
    setSlider(tbSpeedMsg1, lblSpeedMsg1, s.speed, true);
    setSlider(tbPitchMsg1, lblPitchMsg1, s.pitch, true);
    setSlider(tbVolumeMsg1, lblVolumeMsg1, s.volume, true);
    bnSetMaxVol->setEnabled(s.maxStartEnabled);
    bnStopMaxVol->setEnabled(s.maxStopEnabled);
    bnSetMinVol->setEnabled(s.minStartEnabled);
    bnStopMinVol->setEnabled(s.minStopEnabled);
    // The text goes back through the local 8-bit encoding, which mirrors the toLocal conversion
    // used when the user edits it.
    const QString text = QString::fromLocal8Bit(s.text.c_str(), static_cast<qsizetype>(s.text.size()));
    // setText clears the line edit's undo history and moves its cursor, so it is called only when
    // the text really differs.
    if (ebMsg1->text() != text) {
        const QSignalBlocker quiet(ebMsg1);
        ebMsg1->setText(text);
    }
}

void TfmArduinoTests::bnSetMaxVolClick()
{
    if (!calibration_.startMaximum()) {
        // A refused start closes the dialog; reject goes through the overridden done, which stops
        // the calibration and writes the settings.
        reject();
        return;
    }
    showState();
}

void TfmArduinoTests::bnStopMaxVolClick()
{
    calibration_.stopMaximum();
    showState();
}

void TfmArduinoTests::bnSetMinVolClick()
{
    if (!calibration_.startMinimum()) {
        // Same path as the maximum: the dialog closes through done.
        reject();
        return;
    }
    showState();
}

void TfmArduinoTests::bnStopMinVolClick()
{
    calibration_.stopMinimum();
    showState();
}

// No redraw follows a send.
void TfmArduinoTests::bnSendMsg1Click() { calibration_.sendTestMessage(); }

void TfmArduinoTests::tmSetMaxVolTimer()
{
    // The tick reaches the calibration on every timer run, whether or not a calibration is under
    // way, and the window is redrawn after each tick.
    calibration_.maximumTick();
    showState();
}

void TfmArduinoTests::tmSetMinVolTimer()
{
    calibration_.minimumTick();
    showState();
}

} // namespace zpt
