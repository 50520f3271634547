#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <QString>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zpt {

// The core keeps text in the locale's narrow encoding; the windows show it as QString.
QString fromLocal(const std::string& text);
std::string toLocal(const QString& text);

// A drop-down list that only offers its items, none chosen until the window sets one.
QComboBox* makeList(QWidget* parent, const char* name, const std::vector<std::string>& items = {},
                    const char* hint = nullptr);
// Replaces a list's items and chooses the one at `selected` (none when empty).
void fillList(QComboBox* list, const std::vector<std::string>& items, std::optional<std::size_t> selected);
// Chooses the item showing `value`; an empty or unknown value leaves none chosen.
void selectValue(QComboBox* list, const std::string& value);
// The chosen item's text, or "" when none is chosen.
std::string selectedValue(const QComboBox* list);

// A text field that holds one line: a line break or other control character
// pasted or dropped into it becomes a blank.
QLineEdit* makeSingleLine(QLineEdit* edit);
// Widens a text field to show the text it usually holds whole, frame included.
void widenFor(QLineEdit* field, const QString& usualText);

// A push button that never takes Enter for itself: Enter in a text field of the
// window presses only the window's default button, if it has one.
QPushButton* makeButton(QWidget* parent, const char* caption, const char* name);
// Makes the button its window's obvious action: Enter in a field of the window
// presses it. Every push button of the window then takes Enter for itself while
// it has the focus, so Enter on a focused Cancel cancels. Escape is left to the
// dialog, which cancels.
void makeDefaultButton(QPushButton* button);
// A dialog's closing buttons, kept to the right; the first is the default button.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

} // namespace zpt
