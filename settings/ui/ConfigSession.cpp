/*
 * A modal dialog for the session length or open end, random caller order, completion of a late QSO
 * and the pre-filled name bonus, plus how many callers answer at once. execute takes the paths and
 * contest from the request and seeds the open-end and random boxes; FormActivate then loads the
 * stored settings over them and reads the callers-at-once count from its own file. Each edit of
 * the length or the open-end box goes through controls(), a rule function and showControls, so the
 * widgets show the set as the rule adjusted it. Apply validates, writes both files and only then
 * lets execute return the choices.
 */
#include "settings/ui/ConfigSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Prompts.h"
#include "core/ui/Widgets.h"
#include "settings/PileupSettings.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// A check box with its caption on the left, as the window's settings read.
QCheckBox* leftCaptioned(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    // Right-to-left direction puts the caption on the left and the box on the right.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

} // namespace

TfmConfigSession::TfmConfigSession(Prompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts)
{
    setObjectName("fmConfigSession");
    setWindowTitle("Configuring the Session");
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    cbSessionLength = makeList(this, "cbSessionLength", sessionLengths());
    ckbOpenEnd = new QCheckBox("Open-ended", this);
    ckbOpenEnd->setObjectName("ckbOpenEnd");
    ckbRubberClock = leftCaptioned("ckbRubberClock", "Allow Completion of QSO", this);
    ckbRubberClock->setToolTip("Allow Completion of QSO Started Before End of Session");
    ckbPrefillBonus = leftCaptioned("ckbPrefillBonus", "Give Bonus for Pre-Filled Names", this);
    ckbPrefillBonus->setToolTip("Give bonus points for each correctly pre-filled name.");
    ckbRandom = leftCaptioned("ckbRandom", "Randomize the Callers", this);
    seCallersAtOnce = new QSpinBox(this);
    seCallersAtOnce->setObjectName("seCallersAtOnce");
    // The spin box clamps any value set into it to 1..8, including one read from the pileup file.
    seCallersAtOnce->setRange(1, 8);
    seCallersAtOnce->setToolTip("How many callers answer each CQ at once; 1 is one caller at a time.");
    bnApply = makeButton(this, "Apply", "bnApply");
    bnCancel = makeButton(this, "Cancel", "bnCancel");
    bnCancel->setToolTip("Close without making changes");

    auto* column = new QVBoxLayout(this);
    auto* length = new QGridLayout;
    length->addWidget(new QLabel("Session Duration (mins)", this), 0, 0);
    length->addWidget(cbSessionLength, 1, 0);
    length->addWidget(ckbOpenEnd, 1, 1);
    column->addLayout(length);
    for (auto* box : {ckbRubberClock, ckbPrefillBonus, ckbRandom})
        column->addWidget(box, 0, Qt::AlignLeft);
    auto* pileup = new QHBoxLayout;
    auto* callersLabel = new QLabel("Callers at once", this);
    callersLabel->setBuddy(seCallersAtOnce);
    pileup->addWidget(callersLabel);
    pileup->addWidget(seCallersAtOnce);
    pileup->addStretch();
    column->addLayout(pileup);
    column->addLayout(buttonRow({bnApply, bnCancel}));
    // The dialog takes its layout's size hint and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(bnApply, &QPushButton::clicked, this, &TfmConfigSession::bnApplyClick);
    connect(bnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user's choice, so showControls setting the index does not call
    // back into the handler.
    connect(cbSessionLength, &QComboBox::activated, this, &TfmConfigSession::cbSessionLengthChange);
    connect(ckbOpenEnd, &QCheckBox::clicked, this, &TfmConfigSession::ckbOpenEndClick);
}

void TfmConfigSession::cbSessionLengthChange()
{
    // Reads the whole widget state, lets chooseDuration adjust it for the picked length, and shows
    // the result back, so the dependent boxes follow the choice.
    SessionConfigControls c = controls();
    chooseDuration(c.config, selectedValue(cbSessionLength));
    showControls(c);
}

void TfmConfigSession::ckbOpenEndClick(bool checked)
{
    SessionConfigControls c = controls();
    chooseOpenEnded(c.config, checked);
    showControls(c);
}

SessionConfigControls TfmConfigSession::controls() const
{
    SessionConfigControls c;
    c.config.duration = selectedValue(cbSessionLength);
    c.config.openEnded = ckbOpenEnd->isChecked();
    c.config.randomCallers = ckbRandom->isChecked();
    c.config.prefillBonus = ckbPrefillBonus->isChecked();
    c.config.rubberClock = ckbRubberClock->isChecked();
    // Carries the box's enabled state, so a rule can change it and showControls restores it.
    c.prefillBonusEnabled = ckbPrefillBonus->isEnabled();
    return c;
}

void TfmConfigSession::showControls(const SessionConfigControls& c)
{
    const auto item = selectListItem(sessionLengths(), c.config.duration);
    // A duration not in the list, or an empty one, leaves no item selected (index -1).
    cbSessionLength->setCurrentIndex(item && !c.config.duration.empty() ? static_cast<int>(*item) : -1);
    ckbOpenEnd->setChecked(c.config.openEnded);
    ckbRandom->setChecked(c.config.randomCallers);
    ckbPrefillBonus->setChecked(c.config.prefillBonus);
    ckbRubberClock->setChecked(c.config.rubberClock);
    ckbPrefillBonus->setEnabled(c.prefillBonusEnabled);
}

std::optional<SessionConfig> TfmConfigSession::execute(const SessionConfigRequest& request)
{
    settingsPath_ = request.settingsPath;
    pileupPath_ = request.pileupPath;
    contest_ = request.contest;
    // Set before FormActivate, so the controls it passes to loadConfigControls carry the request's
    // open-end and random choices.
    ckbOpenEnd->setChecked(request.openEnded);
    ckbRandom->setChecked(request.randomCallers);
    FormActivate();
    // Closing by Cancel or the window frame returns none; applied_ is set only in bnApplyClick.
    if (exec() != QDialog::Accepted || !applied_)
        return std::nullopt;
    // The callers-at-once count is not in the result; it goes only to the pileup file.
    return controls().config;
}

void TfmConfigSession::FormActivate()
{
    // Reset so that an Apply from an earlier showing does not count for this one.
    applied_ = false;
    showControls(loadConfigControls(settingsPath_, contest_, controls()));
    // Without a pileup path the count shows 1 and Apply does not write it.
    seCallersAtOnce->setValue(pileupPath_.empty() ? 1 : readCallersAtOnce(pileupPath_));
}

void TfmConfigSession::bnApplyClick()
{
    const SessionConfig config = controls().config;
    // An invalid set keeps the window open with the message and writes nothing.
    if (const auto error = sessionConfigError(config)) {
        prompts_.message(*error);
        return;
    }
    writeSessionConfig(settingsPath_, config);
    if (!pileupPath_.empty())
        writeCallersAtOnce(pileupPath_, seCallersAtOnce->value());
    // Set before accept, so execute sees it once exec returns.
    applied_ = true;
    accept();
}

} // namespace zpt
