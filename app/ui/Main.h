/*
 * Declares the program's main window and the small bonus indicator it shows. TfmMain is both a Qt
 * main window and an implementation of the MainView interface. The trainer changes the display
 * only through those overridden methods, and the window's private handlers pass user actions and
 * timer ticks back to it. A Trainer must be given through attach before any handler can reach it,
 * because trainer_ starts null. The controls are public pointers, null until the window builds
 * them, so the window tests can find and drive them.
 */
#pragma once

#include <QMainWindow>

#include "core/MainView.h"

// Forward declarations are enough because the header holds these Qt types only through pointers,
// which keeps their headers out of every file that includes this one.
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zpt {

// Held only by pointer and reference here, so a forward declaration suffices.
class Trainer;

// The bonus light: a small filled circle, green while the bonus window is open.
class BonusLight final : public QWidget {
public:
    // Unlike TfmMain, the parent has no default and must be passed.
    explicit BonusLight(QWidget* parent);
    void setOpen(bool open);
    bool isOpen() const { return open_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Starts true, so the light shows the open state if it is painted before any call to setOpen.
    bool open_ = true;
};

// The main window: shows what the trainer decides and forwards every event to it.
class TfmMain : public QMainWindow, public MainView {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);

    // Connects the window to the trainer and runs its creation steps.
    void attach(Trainer& trainer);

    // The MainView overrides speak in std::string and the view's own row, state and colour types
    // rather than Qt types, so the trainer never sees a widget.
    std::string entryText() const override;
    void setEntryText(const std::string& text) override;
    void focusEntry() override;
    void setControls(const ControlStates& states) override;
    void setRemainingTime(const std::string& text, TimeBoxColour colour) override;
    void setRemainingColour(TimeBoxColour colour) override;
    void setRemainingLabel(const std::string& text) override;
    void addLoggedQso(const LoggedQsoRow& row) override;
    void clearLoggedQsos() override;
    std::size_t loggedQsoCount() const override;
    LoggedQsoRow loggedQso(std::size_t index) const override;
    void replaceLoggedQso(std::size_t index, const LoggedQsoRow& row) override;
    void selectLoggedQso(std::size_t index) override;
    void focusLoggedQsos() override;
    // The optional lets "no row focused" be told apart from every valid index.
    std::optional<std::size_t> focusedLoggedQso() const override;
    void setBonusLight(bool visible, bool open) override;
    void setSessionTimer(bool running) override;
    void setBonusTimer(bool running) override;
    void setCaptions(const ContestCaptions& captions) override;
    WindowLayout windowLayout() const override;
    void applyWindowLayout(const WindowLayout& layout) override;
    void setLiveScore(const std::string& text) override;
    void setDupeMark(bool shown) override;

    // The controls, by their names, for the window tests.
    QLineEdit* ebEntry = nullptr;
    QLineEdit* ebRemainingTime = nullptr;
    QLabel* Label1 = nullptr;
    QTableWidget* lvLog = nullptr;
    QGroupBox* gbEntry = nullptr;
    QPushButton* bnCallCQ = nullptr;
    QPushButton* bnExchange = nullptr;
    QPushButton* bnThankYou = nullptr;
    QPushButton* bnRequestCall = nullptr;
    QPushButton* bnRequestName = nullptr;
    QPushButton* bnRequestNumber = nullptr;
    QPushButton* bnAgain = nullptr;
    QPushButton* bnEditQso = nullptr;
    QPushButton* bnStart = nullptr;
    QPushButton* bnPause = nullptr;
    QPushButton* bnResume = nullptr;
    QPushButton* bnStop = nullptr;
    BonusLight* shBonus = nullptr;
    QTimer* tmSession = nullptr;
    QTimer* tmBonus = nullptr;
    QMenu* mnTools = nullptr;
    // The status line under the groups: the running score of the session.
    QLabel* lblLiveScore = nullptr;
    // "DUPE" beside the entry when the typed call is already logged.
    QLabel* lbDupe = nullptr;

protected:
    // Qt's hook for seeing a watched object's events before that object does; returning true stops
    // the event there.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Each builder takes the widget its group is placed into.
    void buildLogGroup(QWidget* parent);
    void fitListColumns();
    void buildEntryGroup(QWidget* parent);
    void buildControlGroup(QWidget* parent);
    void buildMenu();

    // Handlers named after the control or action they serve; the key handlers receive the key code
    // as an int.
    void FormActivate();
    void ebEntryKeyPress(int key);
    void ebEntryKeyUp(int key);
    void ebEntryChange();
    void bnCallCQClick();
    void bnExchangeClick();
    void bnThankYouClick();
    void bnRequestCallClick();
    void bnRequestNameClick();
    void bnRequestNumberClick();
    void bnAgainClick();
    void bnEditQsoClick();
    void lvLogDblClick();
    void lvLogKeyPress();
    void Exit1Click();
    void bnStartClick();
    void bnPauseClick();
    void bnResumeClick();
    void bnStopClick();
    void tmSessionTimer();
    void tmBonusTimer();
    void Statistics1Click();

    // Null until attach is called.
    Trainer* trainer_ = nullptr;
    // Kept private, unlike the controls listed for the tests.
    QGroupBox* gbControl = nullptr;
    bool shown_ = false;
};

} // namespace zpt
