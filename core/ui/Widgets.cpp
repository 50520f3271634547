/*
 * Glue between the core's narrow-encoded strings and Qt widgets: text conversion, drop-down lists
 * with "none chosen" as the index -1, single-line text fields, field widths, and push buttons
 * arranged so that Enter reaches only the intended default button.
 */
#include "core/ui/Widgets.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

namespace zpt {

QString fromLocal(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

std::string toLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }

QLineEdit* makeSingleLine(QLineEdit* edit)
{
    // setText() raises textChanged again, but the new text has no control characters, so that
    // second call returns at once without looping.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        QString line = text;
        bool changed = false;
        for (QChar& c : line) {
            if (c.category() == QChar::Other_Control) {
                c = QLatin1Char(' ');
                changed = true;
            }
        }
        if (!changed)
            return;
        // setText() moves the caret to the end; each character is replaced one for one, so the old
        // caret position is still valid.
        const int caret = edit->cursorPosition();
        edit->setText(line);
        edit->setCursorPosition(caret);
    });
    return edit;
}

QComboBox* makeList(QWidget* parent, const char* name, const std::vector<std::string>& items, const char* hint)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    fillList(list, items, std::nullopt);
    if (hint)
        list->setToolTip(hint);
    return list;
}

void fillList(QComboBox* list, const std::vector<std::string>& items, std::optional<std::size_t> selected)
{
    list->clear();
    for (const auto& item : items)
        list->addItem(fromLocal(item));
    list->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

void selectValue(QComboBox* list, const std::string& value)
{
    // findText() gives -1 for text not in the list, so an unknown value also leaves no item
    // chosen.
    list->setCurrentIndex(value.empty() ? -1 : list->findText(fromLocal(value)));
}

std::string selectedValue(const QComboBox* list)
{
    return list->currentIndex() < 0 ? std::string() : toLocal(list->currentText());
}

void widenFor(QLineEdit* field, const QString& usualText)
{
    QStyleOptionFrame frame;
    frame.initFrom(field);
    frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
    const QMargins margins = field->textMargins() + field->contentsMargins();
    // Two pixels of margin on each side inside the frame, and room for the caret.
    const int text = field->fontMetrics().horizontalAdvance(usualText) + 4 + 1 + margins.left() + margins.right();
    // The style adds its frame to the content size; the larger of that result and the bare content
    // width is kept, in case the style reports less.
    const QSize outer =
        field->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(text, field->sizeHint().height()), field);
    field->setMinimumWidth(std::max(outer.width(), text));
}

QPushButton* makeButton(QWidget* parent, const char* caption, const char* name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void makeDefaultButton(QPushButton* button)
{
    QWidget* window = button->window();
    // Every button of the window loses the default and takes Enter while it is focused, so only
    // the button passed in is left as the default.
    for (QPushButton* other : window->findChildren<QPushButton*>()) {
        other->setAutoDefault(true);
        other->setDefault(false);
    }
    button->setDefault(true);
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    // The buttons must already have their window as parent, because makeDefaultButton looks it up
    // before they are placed in the row.
    if (buttons.size() > 0)
        makeDefaultButton(*buttons.begin());
    auto* row = new QHBoxLayout;
    // The stretch comes first, so the buttons keep to the right edge.
    row->addStretch();
    for (auto* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace zpt
