/*
 * A modal dialog that shows a QSO's original text beside an editable field. revise calls prepare,
 * runs the window with exec, and reads the result through revisedText, which yields text only when
 * the window was accepted. The revised field is never cleared, so its text carries over from one
 * call to the next.
 */
#include "session/ui/ReviseQso.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/ui/Widgets.h"

namespace zpt {

TfmReviseQso::TfmReviseQso(QWidget* parent) : QDialog(parent)
{
    setObjectName("fmReviseQso");
    setWindowTitle("Revising QSO");
    QFont bold = font();
    bold.setBold(true);

    auto* lblOriginal = new QLabel("Original", this);
    auto* lblRevised = new QLabel("Revised Item(s)", this);
    ebOriginal = new QLineEdit(this);
    ebOriginal->setObjectName("ebOriginal");
    // The original field cannot be edited or focused, so typing and Tab always go to the revised
    // field.
    ebOriginal->setReadOnly(true);
    ebOriginal->setFocusPolicy(Qt::NoFocus);
    ebRevised = new QLineEdit(this);
    ebRevised->setObjectName("ebRevised");
    for (QWidget* w : {static_cast<QWidget*>(lblOriginal), static_cast<QWidget*>(lblRevised),
                       static_cast<QWidget*>(ebOriginal), static_cast<QWidget*>(ebRevised)})
        w->setFont(bold);

    // Enter and Escape are handled below; the buttons must not take them over.
    bnApply = makeButton(this, "Apply", "bnApply");
    bnCancel = makeButton(this, "Cancel", "bnCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblOriginal, 0, 0);
    grid->addWidget(lblRevised, 0, 1);
    grid->addWidget(ebOriginal, 1, 0);
    grid->addWidget(ebRevised, 1, 1);
    grid->addWidget(bnApply, 2, 0, Qt::AlignHCenter);
    grid->addWidget(bnCancel, 2, 1, Qt::AlignHCenter);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(425, 124);

    connect(bnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(bnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmReviseQso::prepare(const std::string& original)
{
    ebOriginal->setText(fromLocal(original));
    // The result is reset to Rejected, so an earlier Apply is not read as an Apply for this
    // revision.
    setResult(QDialog::Rejected);
    // The last revision's text stays, selected: typing replaces it, Enter reuses it.
    ebRevised->selectAll();
    ebRevised->setFocus();
}

std::optional<std::string> TfmReviseQso::revisedText() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    // The text is converted back to the local encoding in which the original came in.
    return toLocal(ebRevised->text());
}

std::optional<std::string> TfmReviseQso::revise(const std::string& original)
{
    prepare(original);
    // exec blocks until accept or reject, whether those come from a button, from a key below or
    // from closing the window.
    exec();
    return revisedText();
}

void TfmReviseQso::keyPressEvent(QKeyEvent* event)
{
    // Enter on either keypad accepts, and Escape rejects, wherever the focus is in the window.
    // Every other key goes to QDialog's own handling.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace zpt
