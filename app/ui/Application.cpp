#include "app/ui/Application.h"

#include <QMessageBox>

#include <exception>

namespace zpt {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("ZPT Simulator");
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
