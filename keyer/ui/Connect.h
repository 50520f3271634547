#pragma once

#include <QDialog>

#include "keyer/PortConnection.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QObject;

namespace zpt {

// The port dialog: the user picks the keyer's port and line settings and
// connects or disconnects. Every decision is the connection's; the window
// shows its lists and forwards the buttons.
class TfmConnect : public QDialog {
    Q_OBJECT
public:
    explicit TfmConnect(PortConnection& connection, QWidget* parent = nullptr);

    // Shows the dialog modally; true when the user pressed Connect.
    bool showModal();

    // Every time the dialog shows: the ports present and the stored choice.
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bnConnectClick();
    void bnDisconnectClick();
    void bnCancelClick();
    PortChoice shownChoice() const;
    void showButtonStates();

    PortConnection& connection_;
    QComboBox* cbPorts = nullptr;
    QComboBox* cbBaud = nullptr;
    QComboBox* cbDataBits = nullptr;
    QComboBox* cbStopBits = nullptr;
    QComboBox* cbParity = nullptr;
    QPushButton* bnConnect = nullptr;
    QPushButton* bnDisconnect = nullptr;
    QPushButton* bnCancel = nullptr;
    QLineEdit* Memo1 = nullptr;
};

// Hands a function to the UI thread's event loop (the reader thread's
// hand-over). The context must outlive the reader threads.
UiPost uiThreadPost(QObject* context);

} // namespace zpt
