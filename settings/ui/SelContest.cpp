/*
 * A modal chooser for the contest: showFor refills and preselects the list, runs the dialog and
 * gives back the selected item's value only when Apply closed it.
 */
#include "settings/ui/SelContest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/Widgets.h"
#include "settings/ContestSelection.h"

namespace zpt {

TfmSelectContest::TfmSelectContest(QWidget* parent) : QDialog(parent)
{
    setObjectName("fmSelectContest");
    setWindowTitle("Contest Selection");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox("  Select Contest  ", this);
    cbSelContest = makeList(group, "cbSelContest", contestItems());
    (new QVBoxLayout(group))->addWidget(cbSelContest);
    column->addWidget(group);

    bnApply = makeButton(this, "Apply", "bnApply");
    bnCancel = makeButton(this, "Cancel", "bnCancel");
    column->addLayout(buttonRow({bnApply, bnCancel}));

    connect(bnApply, &QPushButton::clicked, this, &TfmSelectContest::bnApplyClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmSelectContest::bnCancelClick);
}

void TfmSelectContest::prepare(const std::string& currentName)
{
    // Cleared so that a Cancel after an earlier Apply reports nothing.
    applied_ = false;
    // The contests defined by files are loaded at start, after this window is made.
    const auto items = contestItems();
    // The list is rebuilt only when the item count differs; the same count keeps the existing
    // items.
    if (cbSelContest->count() != static_cast<int>(items.size())) {
        cbSelContest->clear();
        for (const auto& item : items)
            cbSelContest->addItem(fromLocal(item));
    }
    const auto index = contestItemFor(currentName);
    // An unknown name leaves no item selected (index -1).
    cbSelContest->setCurrentIndex(index ? static_cast<int>(*index) : -1);
}

std::optional<std::string> TfmSelectContest::showFor(const std::string& currentName)
{
    prepare(currentName);
    // The dialog's result is not used: applied_ alone tells Apply from Cancel or closing.
    exec();
    if (!applied_)
        return std::nullopt;
    return chosenName();
}

std::string TfmSelectContest::chosenName() const
{
    return selectedValue(cbSelContest);
}

void TfmSelectContest::bnApplyClick()
{
    // Set before accept, so showFor sees it once exec returns.
    applied_ = true;
    accept();
}

void TfmSelectContest::bnCancelClick() { reject(); }

} // namespace zpt
