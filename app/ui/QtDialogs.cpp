#include "app/ui/QtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "core/PathCatalogue.h"
#include "app/ui/AboutUnit.h"
#include "core/ui/Widgets.h"
#include "keyer/ui/ArduinoTests.h"
#include "keyer/ui/Connect.h"
#include "pool/ui/ImportMembers.h"
#include "session/ui/ReviseQso.h"
#include "session/ui/ViewLog.h"
#include "settings/ui/ConfigSession.h"
#include "settings/ui/SelContest.h"
#include "settings/ui/SetupUser.h"

namespace zpt {

QtDialogs::QtDialogs(QWidget* parent, DialogSeams seams) : parent_(parent), seams_(std::move(seams))
{
    // Start-up order: port, operator information, import, log viewer, session
    // configuration, keyer tests, about, QSO revision, contest selection.
    if (seams_.connection)
        fmConnect_ = std::make_unique<TfmConnect>(*seams_.connection, parent_);
    fmSetupUser_ = std::make_unique<TfmSetupUser>(parent_);
    fmImportMembers_ = std::make_unique<TfmImportMembers>(seams_.prompts, seams_.random, parent_);
    fmViewLog_ = std::make_unique<TfmViewLog>(parent_);
    fmConfigSession_ = std::make_unique<TfmConfigSession>(seams_.prompts, parent_);
    fmArduinoTests_ = std::make_unique<TfmArduinoTests>(seams_.keyer, seams_.sequencer, seams_.prompts, parent_);
    fmAbout_ = std::make_unique<TfmAbout>(parent_);
    fmReviseQso_ = std::make_unique<TfmReviseQso>(parent_);
    fmSelectContest_ = std::make_unique<TfmSelectContest>(parent_);
}

// The windows go before their parent, each leaving it as it is deleted.
QtDialogs::~QtDialogs() = default;

bool QtDialogs::showConnect() { return fmConnect_ ? fmConnect_->showModal() : false; }

bool QtDialogs::showSetupUser(const std::string& userRestartPath, Contest contest)
{
    return fmSetupUser_->showFor(userRestartPath, contest);
}

std::optional<std::string> QtDialogs::showImportMembers(const ImportSetup& setup)
{
    const auto outcome = fmImportMembers_->showFor(setup);
    if (!outcome)
        return std::nullopt;
    return outcome->poolPath;
}

std::optional<std::string> QtDialogs::showSelectContest(const std::string& currentName)
{
    return fmSelectContest_->showFor(currentName);
}

void QtDialogs::showArduinoTests()
{
    fmArduinoTests_->setSettingsPath(seams_.programFolder + "/" +
                                     PathCatalogue::relativeName(PathEntry::ArduinoTestRestart));
    fmArduinoTests_->exec();
}
void QtDialogs::showAbout()
{
    fmAbout_->exec();
}

std::optional<SessionConfig> QtDialogs::showConfigSession(const SessionConfigRequest& request)
{
    return fmConfigSession_->execute(request);
}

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
