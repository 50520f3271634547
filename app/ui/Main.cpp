#include "app/ui/Main.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Trainer.h"

namespace zpt {
namespace {

QString fromLocal(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

} // namespace

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("fmMain");
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);

    auto* gbLog = new QGroupBox("  Logged QSOs  ", central);
    lvLog = new QTreeWidget(gbLog);
    lvLog->setObjectName("lvLog");
    lvLog->setRootIsDecorated(false);
    lvLog->setHeaderLabels({"Date", "UTC", "Sent Call", "Sent Name", "Sent Nr", "Rcvd Call", "Rcvd Name", "Rcvd Nr"});
    (new QVBoxLayout(gbLog))->addWidget(lvLog);

    auto* gbEntry = new QGroupBox("  QSO Entry  ", central);
    ebEntry = new QLineEdit(gbEntry);
    ebEntry->setObjectName("ebEntry");
    (new QVBoxLayout(gbEntry))->addWidget(ebEntry);

    auto* gbControl = new QGroupBox("  Control  ", central);
    auto* controls = new QHBoxLayout(gbControl);
    bnStart = new QPushButton("Start", gbControl);
    bnPause = new QPushButton("Pause", gbControl);
    bnResume = new QPushButton("Resume", gbControl);
    bnStop = new QPushButton("Stop", gbControl);
    for (auto* b : {bnStart, bnPause, bnResume, bnStop})
        controls->addWidget(b);
    controls->addStretch();
    controls->addWidget(new QLabel("Remain (mins:secs)", gbControl));
    ebRemainingTime = new QLineEdit(gbControl);
    ebRemainingTime->setObjectName("ebRemainingTime");
    ebRemainingTime->setReadOnly(true);
    controls->addWidget(ebRemainingTime);

    column->addWidget(gbLog, 1);
    column->addWidget(gbEntry);
    column->addWidget(gbControl);
    setCentralWidget(central);
    resize(488, 415);
    setControls(ControlStates{});
}

void TfmMain::attach(Trainer& trainer)
{
    trainer_ = &trainer;
    trainer_->formCreate();
    setWindowTitle(fromLocal("Vexil-Simulator de QX0Z: " + trainer_->state().contestName));
}

std::string TfmMain::entryText() const { return ebEntry->text().toLocal8Bit().toStdString(); }
void TfmMain::setEntryText(const std::string& text) { ebEntry->setText(fromLocal(text)); }
void TfmMain::focusEntry() { ebEntry->setFocus(); }

void TfmMain::setControls(const ControlStates& states)
{
    bnStart->setEnabled(states.start);
    bnPause->setEnabled(states.pause);
    bnResume->setEnabled(states.resume);
    bnStop->setEnabled(states.stop);
}

void TfmMain::setRemainingTime(const std::string& text, TimeBoxColour)
{
    ebRemainingTime->setText(fromLocal(text));
}

void TfmMain::addLoggedQso(const LoggedQsoRow& row)
{
    auto* item = new QTreeWidgetItem(lvLog);
    const std::string cells[] = {row.date, row.utc, row.sentCall, row.sentName,
                                 row.sentNumber, row.rcvdCall, row.rcvdName, row.rcvdNumber};
    for (int i = 0; i < 8; ++i)
        item->setText(i, fromLocal(cells[i]));
}

void TfmMain::clearLoggedQsos() { lvLog->clear(); }

void TfmMain::setBonusLight(bool, bool) {}

} // namespace zpt
