/*
 * A modal form for the operator's call, name, number, state or province, side tone, speed and
 * message texts, backed by an OperatorInfoForm that holds the values and their rules. prepare
 * copies the widgets into the form, lets the form set up, activate and offer defaults, then fills
 * the widgets and the contest's request labels. Edits of the call, name, number and state go first
 * into the form, whose change methods may rewrite the CQ, TU or exchange message, and then back to
 * those fields. Every edit also refreshes the note of missing required fields, and Apply stores
 * through the form only when none is missing.
 */
#include "settings/ui/SetupUser.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/ui/Widgets.h"

namespace zpt {
namespace {

QLineEdit* makeEdit(QWidget* parent, const char* name, const char* hint = nullptr)
{
    auto* edit = makeSingleLine(new QLineEdit(parent));
    edit->setObjectName(name);
    // The tooltip is set only when a hint is given.
    if (hint)
        edit->setToolTip(hint);
    return edit;
}

} // namespace

TfmSetupUser::TfmSetupUser(QWidget* parent) : QDialog(parent)
{
    setObjectName("fmSetupUser");
    setWindowTitle("Setting Up User Information");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* rows = new QFormLayout;

    ebUserCall = makeEdit(this, "ebUserCall");
    ebUserName = makeEdit(this, "ebUserName");
    ebUserNumber = makeEdit(this, "ebUserNumber");
    cbUserStateProvince = makeList(this, "cbUserStateProvince", stateProvinceCodes());
    cbUserPitch = makeList(this, "cbUserPitch", sideTonePitchItems());
    cbUserSToneVol = makeList(this, "cbUserSToneVol", sideToneVolumeItems());
    cbUserSpeed = makeList(this, "cbUserSpeed", sendingSpeedItems());
    ebCQMsg = makeEdit(this, "ebCQMsg");
    ebExchangeMsg = makeEdit(this, "ebExchangeMsg");
    ebTUMsg = makeEdit(this, "ebTUMsg", "Thank you message sent after logging the QSO");
    ebRequestCall = makeEdit(this, "ebRequestCall", "Message to request repeat of call");
    ebRequestName = makeEdit(this, "ebRequestName", "Message to request repeat of name");
    ebRequestNumber = makeEdit(this, "ebRequestNumber", "Message to request repeat of number");
    lblReqName = new QLabel("Request Name", this);
    lblReqName->setObjectName("lblReqName");
    lblReqNum = new QLabel("Request Number", this);
    lblReqNum->setObjectName("lblReqNum");
    // Wide enough for an ordinary message to stay in sight while it is typed.
    for (QLineEdit* message : {ebCQMsg, ebExchangeMsg, ebTUMsg, ebRequestCall, ebRequestName, ebRequestNumber})
        widenFor(message, QStringLiteral("CQ CQ TEST VE3ABC/P VE3ABC/P TEST"));
    for (QLineEdit* field : {ebUserCall, ebUserName, ebUserNumber})
        widenFor(field, QStringLiteral("VE3ABC/P WWW"));

    rows->addRow("User Call Sign", ebUserCall);
    rows->addRow("User Name", ebUserName);
    rows->addRow("User Number", ebUserNumber);
    rows->addRow("State/Province", cbUserStateProvince);
    rows->addRow("Side Tone Pitch", cbUserPitch);
    rows->addRow("Side Tone Volume", cbUserSToneVol);
    rows->addRow("Sending Speed", cbUserSpeed);
    rows->addRow("CQ Message", ebCQMsg);
    rows->addRow("Exchange Message", ebExchangeMsg);
    rows->addRow("TU Message", ebTUMsg);
    rows->addRow("Request Call", ebRequestCall);
    rows->addRow(lblReqName, ebRequestName);
    rows->addRow(lblReqNum, ebRequestNumber);
    column->addLayout(rows);

    lblMissing = new QLabel(this);
    lblMissing->setObjectName("lblMissing");
    lblMissing->setWordWrap(true);
    lblMissing->setStyleSheet("color: #b00000;");
    column->addWidget(lblMissing);

    bnApply = makeButton(this, "Apply", "bnApply");
    bnCancel = makeButton(this, "Cancel", "bnCancel");
    column->addLayout(buttonRow({bnApply, bnCancel}));
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited fires only on typing, not on setText, so filling the call from code does not run
    // the handler.
    connect(ebUserCall, &QLineEdit::textEdited, this, &TfmSetupUser::ebUserCallChange);
    // Name and number use textChanged, which also fires on setText; showInfo blocks them while it
    // fills the fields.
    connect(ebUserName, &QLineEdit::textChanged, this, &TfmSetupUser::ebUserNameChange);
    connect(ebUserNumber, &QLineEdit::textChanged, this, &TfmSetupUser::ebUserNumberChange);
    connect(cbUserStateProvince, &QComboBox::activated, this, &TfmSetupUser::cbUserStateProvinceChange);
    connect(bnApply, &QPushButton::clicked, this, &TfmSetupUser::bnApplyClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmSetupUser::bnCancelClick);
    // The note under the fields follows every edit, so what is missing shows before Apply.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, &TfmSetupUser::showMissing);
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::currentIndexChanged, this, &TfmSetupUser::showMissing);
}

void TfmSetupUser::prepare(const std::string& userRestartPath, Contest contest)
{
    // The window keeps what it last held; the file read over it brings back the stored values.
    takeInfo();
    // Setup, activate and offerDefaults run in this order before showInfo, which shows whatever
    // the form holds after them.
    form_.setup(userRestartPath, contest);
    form_.activate();
    form_.offerDefaults();
    showInfo();
    lblReqName->setText(fromLocal(requestNameLabel(contest)));
    lblReqNum->setText(fromLocal(requestNumberLabel(contest)));
    // Refreshed once every field is filled, as the name and number were set with their signals
    // blocked.
    showMissing();
    ebUserCall->setFocus();
}

bool TfmSetupUser::showFor(const std::string& userRestartPath, Contest contest)
{
    prepare(userRestartPath, contest);
    exec();
    // The form's applied state decides, not the dialog's result.
    return form_.applied();
}

void TfmSetupUser::ebUserCallChange()
{
    OperatorInfo& i = form_.info();
    // The texts as they stand now: the user may have written them since the window opened.
    const std::string cq = i.cqMessage = toLocal(ebCQMsg->text());
    const std::string tu = i.tuMessage = toLocal(ebTUMsg->text());
    i.userCall = toLocal(ebUserCall->text());
    // callChanged may rewrite the CQ and TU messages from the new call; only a text that changed
    // is written back, so an unchanged field keeps its cursor.
    form_.callChanged();
    if (i.cqMessage != cq)
        ebCQMsg->setText(fromLocal(i.cqMessage));
    if (i.tuMessage != tu)
        ebTUMsg->setText(fromLocal(i.tuMessage));
}

void TfmSetupUser::ebUserNameChange()
{
    form_.info().userName = toLocal(ebUserName->text());
    // The form may rebuild the exchange message from name and number; showExchange puts it in the
    // exchange field.
    form_.nameOrNumberChanged();
    showExchange();
}

void TfmSetupUser::ebUserNumberChange()
{
    form_.info().userNumber = toLocal(ebUserNumber->text());
    form_.nameOrNumberChanged();
    showExchange();
}

void TfmSetupUser::cbUserStateProvinceChange()
{
    form_.info().stateProvince = selectedValue(cbUserStateProvince);
    // As with name and number, the state change may alter the exchange message, which is then
    // shown.
    form_.stateProvinceChanged();
    showExchange();
}

void TfmSetupUser::bnApplyClick()
{
    // Takes every field first, so edits without a handler (side tone, speed, messages) reach the
    // form before the check and the apply.
    takeInfo();
    if (!showMissing()) {
        // Focus goes to the first missing field; a name with no widget in fieldLabelled leaves the
        // focus where it is.
        if (QWidget* first = fieldLabelled(form_.missingFields().front()))
            first->setFocus();
        return;
    }
    form_.apply();
    // Shows the exchange message as apply left it, before the window closes.
    showExchange();
    accept();
}

void TfmSetupUser::bnCancelClick() { reject(); }

void TfmSetupUser::showInfo()
{
    const OperatorInfo& i = form_.info();
    // Filled from the stored values: the change handlers already ran in the form.
    const QSignalBlocker blockName(ebUserName);
    const QSignalBlocker blockNumber(ebUserNumber);
    ebUserCall->setText(fromLocal(i.userCall));
    ebUserName->setText(fromLocal(i.userName));
    ebUserNumber->setText(fromLocal(i.userNumber));
    selectValue(cbUserStateProvince, i.stateProvince);
    selectValue(cbUserPitch, i.pitch);
    selectValue(cbUserSToneVol, i.sideToneVolume);
    selectValue(cbUserSpeed, i.speed);
    ebCQMsg->setText(fromLocal(i.cqMessage));
    ebExchangeMsg->setText(fromLocal(i.exchangeMessage));
    ebTUMsg->setText(fromLocal(i.tuMessage));
    ebRequestCall->setText(fromLocal(i.requestCall));
    ebRequestName->setText(fromLocal(i.requestName));
    ebRequestNumber->setText(fromLocal(i.requestNumber));
}

void TfmSetupUser::takeInfo() { form_.info() = shownInfo(); }

// Built from the widgets alone, whatever the form holds.
OperatorInfo TfmSetupUser::shownInfo() const
{
    OperatorInfo i;
    i.userCall = toLocal(ebUserCall->text());
    i.userName = toLocal(ebUserName->text());
    i.userNumber = toLocal(ebUserNumber->text());
    i.stateProvince = selectedValue(cbUserStateProvince);
    i.pitch = selectedValue(cbUserPitch);
    i.sideToneVolume = selectedValue(cbUserSToneVol);
    i.speed = selectedValue(cbUserSpeed);
    i.cqMessage = toLocal(ebCQMsg->text());
    i.exchangeMessage = toLocal(ebExchangeMsg->text());
    i.tuMessage = toLocal(ebTUMsg->text());
    i.requestCall = toLocal(ebRequestCall->text());
    i.requestName = toLocal(ebRequestName->text());
    i.requestNumber = toLocal(ebRequestNumber->text());
    return i;
}

bool TfmSetupUser::showMissing()
{
    // Checked against the widgets, not the form, so the note reflects text typed but not yet
    // taken.
    const std::string text = missingOperatorFieldsText(missingOperatorFields(form_.contest(), shownInfo()));
    lblMissing->setText(fromLocal(text));
    // A hidden label takes no room in the layout, so the fixed-size window shrinks when nothing is
    // missing.
    lblMissing->setVisible(!text.empty());
    return text.empty();
}

QWidget* TfmSetupUser::fieldLabelled(const std::string& label) const
{
    // Names match the row captions; a name not listed here, such as Exchange Message or Request
    // Call, gives nullptr.
    const std::pair<const char*, QWidget*> fields[] = {
        {"User Call Sign", ebUserCall}, {"User Name", ebUserName},         {"User Number", ebUserNumber},
        {"State/Province", cbUserStateProvince}, {"Side Tone Pitch", cbUserPitch},
        {"Side Tone Volume", cbUserSToneVol},    {"Sending Speed", cbUserSpeed},
        {"CQ Message", ebCQMsg},                 {"TU Message", ebTUMsg},
    };
    for (const auto& [name, field] : fields)
        if (label == name)
            return field;
    return nullptr;
}

// Replaces the exchange field's text with the form's exchange message.
void TfmSetupUser::showExchange() { ebExchangeMsg->setText(fromLocal(form_.info().exchangeMessage)); }

} // namespace zpt
