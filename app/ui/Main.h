#pragma once

#include <QMainWindow>

#include "app/MainView.h"

class QLineEdit;
class QTreeWidget;
class QPushButton;

namespace zpt {

class Trainer;

// The main window: shows what the trainer decides and forwards every event to it.
class TfmMain : public QMainWindow, public MainView {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);

    // Connects the window to the trainer and runs its creation steps.
    void attach(Trainer& trainer);

    std::string entryText() const override;
    void setEntryText(const std::string& text) override;
    void focusEntry() override;
    void setControls(const ControlStates& states) override;
    void setRemainingTime(const std::string& text, TimeBoxColour colour) override;
    void addLoggedQso(const LoggedQsoRow& row) override;
    void clearLoggedQsos() override;
    void setBonusLight(bool visible, bool open) override;

private:
    Trainer* trainer_ = nullptr;
    QTreeWidget* lvLog = nullptr;
    QLineEdit* ebEntry = nullptr;
    QLineEdit* ebRemainingTime = nullptr;
    QPushButton* bnStart = nullptr;
    QPushButton* bnPause = nullptr;
    QPushButton* bnResume = nullptr;
    QPushButton* bnStop = nullptr;
};

} // namespace zpt
