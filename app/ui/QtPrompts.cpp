/*
 * Shows each Prompts call as a modal Qt message box parented to the stored widget, built on the
 * stack and run with exec(), so every call blocks until the user closes it. message and error put
 * the application's name in the title, while notice and question take the caller's title and map
 * its icon through toQt.
 */
#include "app/ui/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>

#include "core/ui/Widgets.h"

namespace zpt {
namespace {

QMessageBox::Icon toQt(NoticeIcon icon)
{
    switch (icon) {
    case NoticeIcon::Information: return QMessageBox::Information;
    case NoticeIcon::Warning: return QMessageBox::Warning;
    case NoticeIcon::Question: return QMessageBox::Question;
    case NoticeIcon::Error: return QMessageBox::Critical;
    }
    // Reached only for a value outside the four named cases; such a box shows no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void QtPrompts::message(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), fromLocal(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

void QtPrompts::notice(const std::string& title, const std::string& text, NoticeIcon icon)
{
    QMessageBox box(toQt(icon), fromLocal(title), fromLocal(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPrompts::question(const std::string& title, const std::string& text, NoticeIcon icon)
{
    QMessageBox box(toQt(icon), fromLocal(title), fromLocal(text), QMessageBox::Yes | QMessageBox::No,
                    parent_);
    // Any answer other than Yes returns false.
    return box.exec() == QMessageBox::Yes;
}

void QtPrompts::error(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), fromLocal(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

} // namespace zpt
