#pragma once

#include <QApplication>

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

} // namespace zpt
