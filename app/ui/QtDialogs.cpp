#include "app/ui/QtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "app/PathCatalogue.h"
#include "keyer/ui/ArduinoTests.h"
#include "keyer/ui/Connect.h"
#include "session/ui/ReviseQso.h"
#include "session/ui/ViewLog.h"

namespace zpt {
namespace {

QString fromLocal(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string toLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }

} // namespace

QtDialogs::QtDialogs(QWidget* parent, DialogSeams seams) : parent_(parent), seams_(std::move(seams))
{
    if (seams_.connection)
        fmConnect_ = std::make_unique<TfmConnect>(*seams_.connection, parent_);
    fmViewLog_ = std::make_unique<TfmViewLog>(parent_);
    fmArduinoTests_ = std::make_unique<TfmArduinoTests>(seams_.keyer, seams_.waiter, seams_.prompts, parent_);
    fmReviseQso_ = std::make_unique<TfmReviseQso>(parent_);
}

// The windows go before their parent, each leaving it as it is deleted.
QtDialogs::~QtDialogs() = default;

bool QtDialogs::showConnect() { return fmConnect_ ? fmConnect_->showModal() : false; }
bool QtDialogs::showSetupUser() { return false; }
std::optional<std::string> QtDialogs::showImportMembers(const std::string&) { return std::nullopt; }
bool QtDialogs::showConfigSession() { return false; }
bool QtDialogs::showSelectContest() { return false; }
void QtDialogs::showArduinoTests()
{
    fmArduinoTests_->setSettingsPath(seams_.programFolder + "/" +
                                     PathCatalogue::relativeName(PathEntry::ArduinoTestRestart));
    fmArduinoTests_->exec();
}
void QtDialogs::showAbout() {}

void QtDialogs::showViewLog(const std::string& caption, const std::vector<std::string>& lines)
{
    fmViewLog_->showLog(caption, lines);
}

std::optional<std::string> QtDialogs::showReviseQso(const std::string& original)
{
    return fmReviseQso_->revise(original);
}

std::optional<std::string> QtDialogs::chooseSaveFile(const std::string& folder, const std::string& proposedName)
{
    const QString chosen = QFileDialog::getSaveFileName(parent_, QString(),
                                                        fromLocal(folder + "/" + proposedName),
                                                        "Log files (*.log);;All files (*)");
    if (chosen.isEmpty())
        return std::nullopt;
    return toLocal(chosen);
}

std::optional<std::string> QtDialogs::chooseOpenFile(const std::string& folder)
{
    const QString chosen = QFileDialog::getOpenFileName(parent_, QString(), fromLocal(folder),
                                                        "Log files (*.log);;All files (*)");
    if (chosen.isEmpty())
        return std::nullopt;
    return toLocal(chosen);
}

bool QtDialogs::openDocument(const std::string& pathOrUrl)
{
    const QString target = fromLocal(pathOrUrl);
    const QUrl url = target.startsWith("http://") || target.startsWith("https://")
                         ? QUrl(target)
                         : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
}

} // namespace zpt
