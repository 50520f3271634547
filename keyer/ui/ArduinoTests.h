#pragma once

#include <string>

#include <QDialog>

#include "keyer/Calibration.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace zpt {

class KeyerLink;
class Sequencer;
class Prompts;

// "Arduino Setup and Tests": the keyer's volume range calibration and a free
// test message. Clicks and timer ticks go to the calibration; the window shows
// its state back.
class TfmArduinoTests : public QDialog {
    Q_OBJECT
public:
    TfmArduinoTests(KeyerLink& keyer, Sequencer& sequencer, Prompts& prompts, QWidget* parent = nullptr);

    // The settings file read at every showing and written at every closing.
    void setSettingsPath(std::string path) { settingsPath_ = std::move(path); }
    const Calibration& calibration() const { return calibration_; }

    void done(int result) override;

    // The two calibration timers land here once a second.
    void tmSetMaxVolTimer();
    void tmSetMinVolTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bnSetMaxVolClick();
    void bnStopMaxVolClick();
    void bnSetMinVolClick();
    void bnStopMinVolClick();
    void bnSendMsg1Click();
    void showState();

    Calibration calibration_;
    std::string settingsPath_;

    QPlainTextEdit* moInstruct = nullptr;
    QSlider* tbMaxVolume = nullptr;
    QLabel* lblMaxVol = nullptr;
    QPushButton* bnSetMaxVol = nullptr;
    QPushButton* bnStopMaxVol = nullptr;
    QSlider* tbMinVolume = nullptr;
    QLabel* lblMinVol = nullptr;
    QPushButton* bnSetMinVol = nullptr;
    QPushButton* bnStopMinVol = nullptr;
    QLineEdit* ebMsg1 = nullptr;
    QSlider* tbSpeedMsg1 = nullptr;
    QSlider* tbPitchMsg1 = nullptr;
    QSlider* tbVolumeMsg1 = nullptr;
    QLabel* lblSpeedMsg1 = nullptr;
    QLabel* lblPitchMsg1 = nullptr;
    QLabel* lblVolumeMsg1 = nullptr;
    QPushButton* bnSendMsg1 = nullptr;
    QTimer* tmSetMaxVol = nullptr;
    QTimer* tmSetMinVol = nullptr;
};

} // namespace zpt
