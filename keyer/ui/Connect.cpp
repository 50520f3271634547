/*
 * Builds the modal port dialog: one list for the port and four lists for the line settings, with
 * Connect, Disconnect and Cancel buttons. At every showing the connection object is handed the
 * choice currently shown, and the lists and their selections it returns replace what the dialog
 * shows. Connect and Disconnect pass the shown choice to the connection and then close the dialog,
 * accepting or rejecting it. The file also provides the UiPost that queues work onto the event
 * loop of a given object's thread.
 */
#include "keyer/ui/Connect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/Widgets.h"
#include "settings/SettingsFile.h"

namespace zpt {

TfmConnect::TfmConnect(PortConnection& connection, QWidget* parent) : QDialog(parent), connection_(connection)
{
    setObjectName("fmConnect");
    setWindowTitle(connectCaption);
    setModal(true);

    cbPorts = makeList(this, "cbPorts");
    cbBaud = makeList(this, "cbBaud");
    cbDataBits = makeList(this, "cbDataBits");
    cbStopBits = makeList(this, "cbStopBits");
    cbParity = makeList(this, "cbParity");
    // At construction the lists select the keyer's own line; the first showing replaces these
    // selections with what activate returns.
    const PortChoice keyer = keyerLineChoice();
    fillList(cbBaud, baudItems(), selectListItem(baudItems(), keyer.baud));
    fillList(cbDataBits, dataBitsItems(), selectListItem(dataBitsItems(), keyer.dataBits));
    fillList(cbStopBits, stopBitsItems(), selectListItem(stopBitsItems(), keyer.stopBits));
    fillList(cbParity, parityItems(), selectListItem(parityItems(), keyer.parity));

    auto* grid = new QGridLayout;
    int row = 0;
    for (auto [label, list] : {std::pair{"Ports", cbPorts}, std::pair{"Baud Rate", cbBaud},
                               std::pair{"Data Bits", cbDataBits}, std::pair{"Stop Bits", cbStopBits},
                               std::pair{"Parity", cbParity}}) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    }

    bnConnect = makeButton(this, "Connect", "bnConnect");
    bnDisconnect = makeButton(this, "Disconnect", "bnDisconnect");
    bnCancel = makeButton(this, "Cancel", "bnCancel");
    auto* buttons = new QHBoxLayout;
    for (auto* button : {bnConnect, bnDisconnect, bnCancel})
        buttons->addWidget(button);
    // Pressing Enter in the dialog clicks Connect.
    makeDefaultButton(bnConnect);

    Memo1 = new QLineEdit(arduinoNote, this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    widenFor(Memo1, Memo1->text());
    // Puts the cursor at the start so that the start of the note is what shows.
    Memo1->setCursorPosition(0);
    // A long device path is shown whole: the list widens to its longest item.
    cbPorts->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
    column->addWidget(Memo1);

    connect(bnConnect, &QPushButton::clicked, this, &TfmConnect::bnConnectClick);
    connect(bnDisconnect, &QPushButton::clicked, this, &TfmConnect::bnDisconnectClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmConnect::bnCancelClick);
    showButtonStates();
}

bool TfmConnect::showModal()
{
    return exec() == QDialog::Accepted;
}

void TfmConnect::showEvent(QShowEvent* event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TfmConnect::FormActivate()
{
    // The activation starts from the choice shown now, so an item picked earlier is offered to the
    // connection again.
    const PortLists lists = connection_.activate(shownChoice());
    // Each port shows its caption (a stable name with the device it points to
    // now) and keeps its name, which is what a connect opens and stores.
    fillList(cbPorts, lists.ports, lists.port);
    // Bounded by both counts: items without a caption keep their name as their shown text. The
    // name moves into the item's data before the caption replaces the text.
    for (int i = 0; i < cbPorts->count() && i < static_cast<int>(lists.captions.size()); ++i) {
        cbPorts->setItemData(i, cbPorts->itemText(i), Qt::UserRole);
        cbPorts->setItemText(i, fromLocal(lists.captions[static_cast<std::size_t>(i)]));
    }
    fillList(cbBaud, baudItems(), lists.baud);
    fillList(cbDataBits, dataBitsItems(), lists.dataBits);
    fillList(cbStopBits, stopBitsItems(), lists.stopBits);
    fillList(cbParity, parityItems(), lists.parity);
    showButtonStates();
    // The port list may have grown a longer path: the window widens to show it.
    layout()->activate();
    // expandedTo only grows the window; it never shrinks it.
    resize(size().expandedTo(sizeHint()));
}

PortChoice TfmConnect::shownChoice() const
{
    const QVariant port = cbPorts->currentData(Qt::UserRole);
    // Items without a caption have no stored name, so the shown text is taken as the port name
    // instead.
    return {port.isValid() ? toLocal(port.toString()) : selectedValue(cbPorts), selectedValue(cbBaud), selectedValue(cbDataBits), selectedValue(cbStopBits),
            selectedValue(cbParity)};
}

void TfmConnect::showButtonStates()
{
    bnConnect->setEnabled(connection_.connectEnabled());
    bnDisconnect->setEnabled(connection_.disconnectEnabled());
}

void TfmConnect::bnConnectClick()
{
    const PortChoice choice = shownChoice();
    connection_.connect(choice);
    showButtonStates();
    // The dialog is accepted whatever the connect did, so showModal returns true after any Connect
    // click.
    accept();
}

void TfmConnect::bnDisconnectClick()
{
    connection_.disconnect(shownChoice());
    showButtonStates();
    // A disconnect rejects the dialog, so showModal returns false, just as for Cancel.
    reject();
}

void TfmConnect::bnCancelClick()
{
    reject();
}

UiPost uiThreadPost(QObject* context)
{
    // The context outlives every reader thread: the threads end with the
    // connection, which the program ends before its windows.
    return [context](std::function<void()> task) {
        // The queued call runs the task later on the context object's thread and returns at once.
        QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
    };
}

} // namespace zpt
