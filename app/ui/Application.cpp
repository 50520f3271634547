#include "app/ui/Application.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

#include "core/Version.h"

namespace zpt {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("ZPT Simulator");
    setApplicationVersion(programVersion);
    // The desktop finds the menu entry, and with it the icon, by this name.
    setDesktopFileName(zpt::desktopFileName);
    QIcon icon = QIcon::fromTheme(zpt::desktopFileName);
    if (icon.isNull())
        icon = QIcon(":/ZPT-Simulator.svg");
    setWindowIcon(icon);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showStandardError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showStandardError("An unexpected error stopped the action.");
    }
    return false;
}

void showStandardError(const QString& text)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

} // namespace zpt
