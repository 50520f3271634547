#include "settings/ui/SelContest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/ContestSelection.h"

namespace zpt {

TfmSelectContest::TfmSelectContest(QWidget* parent) : QDialog(parent)
{
    setObjectName("fmSelectContest");
    setWindowTitle("Contest Selection");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox("  Select Contest  ", this);
    cbSelContest = new QComboBox(group);
    cbSelContest->setObjectName("cbSelContest");
    cbSelContest->setEditable(false);
    for (const auto& item : contestItems())
        cbSelContest->addItem(QString::fromLocal8Bit(item.c_str()));
    (new QVBoxLayout(group))->addWidget(cbSelContest);
    column->addWidget(group);

    auto* buttons = new QHBoxLayout;
    bnApply = new QPushButton("Apply", this);
    bnApply->setObjectName("bnApply");
    bnCancel = new QPushButton("Cancel", this);
    bnCancel->setObjectName("bnCancel");
    bnApply->setAutoDefault(false);
    bnCancel->setAutoDefault(false);
    buttons->addWidget(bnApply);
    buttons->addWidget(bnCancel);
    column->addLayout(buttons);

    connect(bnApply, &QPushButton::clicked, this, &TfmSelectContest::bnApplyClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmSelectContest::bnCancelClick);
}

void TfmSelectContest::prepare(const std::string& currentName)
{
    applied_ = false;
    const auto index = contestItemFor(currentName);
    cbSelContest->setCurrentIndex(index ? static_cast<int>(*index) : -1);
}

std::optional<std::string> TfmSelectContest::showFor(const std::string& currentName)
{
    prepare(currentName);
    exec();
    if (!applied_)
        return std::nullopt;
    return chosenName();
}

std::string TfmSelectContest::chosenName() const
{
    return cbSelContest->currentIndex() < 0 ? std::string() : cbSelContest->currentText().toLocal8Bit().toStdString();
}

void TfmSelectContest::bnApplyClick()
{
    applied_ = true;
    accept();
}

void TfmSelectContest::bnCancelClick() { reject(); }

} // namespace zpt
