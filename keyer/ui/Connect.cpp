#include "keyer/ui/Connect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/SettingsFile.h"

namespace zpt {
namespace {

QString fromLocal(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string toLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }

QComboBox* fixedList(const char* name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    return list;
}

void fill(QComboBox* list, const std::vector<std::string>& items, std::optional<std::size_t> selected)
{
    list->clear();
    for (const std::string& item : items)
        list->addItem(fromLocal(item));
    list->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

std::string shownText(const QComboBox* list)
{
    return list->currentIndex() < 0 ? std::string() : toLocal(list->currentText());
}

} // namespace

TfmConnect::TfmConnect(PortConnection& connection, QWidget* parent) : QDialog(parent), connection_(connection)
{
    setObjectName("fmConnect");
    setWindowTitle(connectCaption);
    setModal(true);

    cbPorts = fixedList("cbPorts", this);
    cbBaud = fixedList("cbBaud", this);
    cbDataBits = fixedList("cbDataBits", this);
    cbStopBits = fixedList("cbStopBits", this);
    cbParity = fixedList("cbParity", this);
    const PortChoice keyer = keyerLineChoice();
    fill(cbBaud, baudItems(), selectListItem(baudItems(), keyer.baud));
    fill(cbDataBits, dataBitsItems(), selectListItem(dataBitsItems(), keyer.dataBits));
    fill(cbStopBits, stopBitsItems(), selectListItem(stopBitsItems(), keyer.stopBits));
    fill(cbParity, parityItems(), selectListItem(parityItems(), keyer.parity));

    auto* grid = new QGridLayout;
    int row = 0;
    for (auto [label, list] : {std::pair{"Ports", cbPorts}, std::pair{"Baud Rate", cbBaud},
                               std::pair{"Data Bits", cbDataBits}, std::pair{"Stop Bits", cbStopBits},
                               std::pair{"Parity", cbParity}}) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    }

    bnConnect = new QPushButton("Connect", this);
    bnConnect->setObjectName("bnConnect");
    bnDisconnect = new QPushButton("Disconnect", this);
    bnDisconnect->setObjectName("bnDisconnect");
    bnCancel = new QPushButton("Cancel", this);
    bnCancel->setObjectName("bnCancel");
    auto* buttons = new QHBoxLayout;
    for (auto* button : {bnConnect, bnDisconnect, bnCancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    Memo1 = new QLineEdit(arduinoNote, this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);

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
    const PortLists lists = connection_.activate(shownChoice());
    fill(cbPorts, lists.ports, lists.port);
    fill(cbBaud, baudItems(), lists.baud);
    fill(cbDataBits, dataBitsItems(), lists.dataBits);
    fill(cbStopBits, stopBitsItems(), lists.stopBits);
    fill(cbParity, parityItems(), lists.parity);
    showButtonStates();
}

PortChoice TfmConnect::shownChoice() const
{
    return {shownText(cbPorts), shownText(cbBaud), shownText(cbDataBits), shownText(cbStopBits),
            shownText(cbParity)};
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
    accept();
}

void TfmConnect::bnDisconnectClick()
{
    connection_.disconnect(shownChoice());
    showButtonStates();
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
        QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
    };
}

} // namespace zpt
