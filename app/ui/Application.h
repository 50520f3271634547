#pragma once

#include <QApplication>
#include <QIcon>

namespace zpt {

// The application: an exception that escapes an event handler is shown by the
// standard error display, and the action that raised it stops there.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

void showStandardError(const QString& text);

// The program's icon, drawn: the window shows it.
QIcon programIcon();
// The desktop's style, with the images it shows while the window opens read
// without loading Qt's image plugins. The application takes it when no style is asked for.
QStyle* newStartupStyle();

} // namespace zpt
