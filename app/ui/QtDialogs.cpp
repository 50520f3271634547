/*
 * Creates and opens the program's dialogs on demand. Each window lives in its own unique_ptr
 * member, is built on first use with the parent and the seams it needs, and is then reused on
 * later calls. buildEveryWindow constructs them all at once instead. The show methods turn each
 * dialog's result into plain values, giving an empty optional or false on cancel. Some of them
 * also read or write files around the dialog, such as the band conditions file.
 */
#include "app/ui/QtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "core/PathCatalogue.h"
#include "app/ui/AboutUnit.h"
#include "app/ui/NotesViewer.h"
#include "core/ui/Widgets.h"
#include "keyer/ui/ArduinoTests.h"
#include "keyer/ui/Connect.h"
#include "pool/ui/ImportMembers.h"
#include "session/ui/ReviseQso.h"
#include "session/ui/ViewLog.h"
#include "softkeyer/BandConditionsFile.h"
#include "softkeyer/PortAudioOutput.h"
#include "settings/ui/ConfigSession.h"
#include "settings/ui/SelContest.h"
#include "settings/ui/SetupUser.h"
#include "softkeyer/ui/BandConditions.h"

namespace zpt {

namespace {

// Constructs the window only while the pointer is empty; later calls ignore the arguments and
// return the existing window, so it keeps whatever state its last use left.
template <typename Window, typename... Arguments>
Window& built(std::unique_ptr<Window>& window, Arguments&&... arguments)
{
    if (!window)
        window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
    return *window;
}

} // namespace

// seams_ holds the shared objects the dialogs are built with, such as prompts, the random source,
// the keyer and the program folder.
QtDialogs::QtDialogs(QWidget* parent, DialogSeams seams) : parent_(parent), seams_(std::move(seams)) {}

// The windows go before their parent, each leaving it as it is deleted.
QtDialogs::~QtDialogs() = default;

TfmSetupUser& QtDialogs::setupUser() { return built(fmSetupUser_, parent_); }
TfmImportMembers& QtDialogs::importMembers() { return built(fmImportMembers_, seams_.prompts, seams_.random, parent_); }
TfmViewLog& QtDialogs::viewLog() { return built(fmViewLog_, parent_); }
TfmConfigSession& QtDialogs::configSession() { return built(fmConfigSession_, seams_.prompts, parent_); }
TfmArduinoTests& QtDialogs::arduinoTests()
{
    return built(fmArduinoTests_, seams_.keyer, seams_.sequencer, seams_.prompts, parent_);
}
TfmAbout& QtDialogs::about() { return built(fmAbout_, seams_.programFolder, parent_); }
TfmReviseQso& QtDialogs::reviseQso() { return built(fmReviseQso_, parent_); }
TfmSelectContest& QtDialogs::selectContest() { return built(fmSelectContest_, parent_); }
TfmBandConditions& QtDialogs::bandConditions() { return built(fmBandConditions_, parent_); }

void QtDialogs::buildEveryWindow()
{
    // The connect window exists only when a connection seam was given; otherwise it is skipped
    // here, and showConnect returns false.
    if (seams_.connection)
        built(fmConnect_, *seams_.connection, parent_);
    setupUser();
    importMembers();
    viewLog();
    configSession();
    arduinoTests();
    about();
    reviseQso();
    selectContest();
    bandConditions();
    // The notes window has no accessor, so it is built directly, as in showNotes.
    built(fmNotes_, parent_);
}

bool QtDialogs::showConnect()
{
    return seams_.connection ? built(fmConnect_, *seams_.connection, parent_).showModal() : false;
}

bool QtDialogs::showSetupUser(const std::string& userRestartPath, Contest contest)
{
    return setupUser().showFor(userRestartPath, contest);
}

std::optional<std::string> QtDialogs::showImportMembers(const ImportSetup& setup)
{
    const auto outcome = importMembers().showFor(setup);
    // A cancelled import gives nullopt; otherwise only the pool path of the outcome is passed on.
    if (!outcome)
        return std::nullopt;
    return outcome->poolPath;
}

std::optional<std::string> QtDialogs::showSelectContest(const std::string& currentName)
{
    return selectContest().showFor(currentName);
}

void QtDialogs::showArduinoTests()
{
    // The settings path is set again on each show, as the program folder joined with the
    // catalogue's relative name for the Arduino test restart entry.
    arduinoTests().setSettingsPath(seams_.programFolder + "/" +
                                     PathCatalogue::relativeName(PathEntry::ArduinoTestRestart));
    arduinoTests().exec();
}
bool QtDialogs::showBandConditions(const std::string& bandConditionsPath)
{
    // The device list is read afresh on every show, so the dialog offers the current outputs.
    bandConditions().setSoundDevices(softkeyer::PortAudioOutput::outputDevices());
    // The dialog starts from the conditions read from the file; only a confirmed choice is written
    // back, and false tells the caller nothing was saved.
    const auto chosen = bandConditions().showFor(softkeyer::readBandConditions(bandConditionsPath));
    if (!chosen)
        return false;
    softkeyer::writeBandConditions(bandConditionsPath, *chosen);
    return true;
}

void QtDialogs::showAbout()
{
    about().exec();
}

std::optional<SessionConfig> QtDialogs::showConfigSession(const SessionConfigRequest& request)
{
    return configSession().execute(request);
}

void QtDialogs::showViewLog(const std::string& caption, const std::vector<std::string>& lines)
{
    viewLog().showLog(caption, lines);
}

std::optional<std::string> QtDialogs::showReviseQso(const std::string& original)
{
    return reviseQso().revise(original);
}

std::optional<std::string> QtDialogs::chooseSaveFile(const std::string& folder, const std::string& proposedName)
{
    // The dialog opens at folder/proposedName with the filter list saveFileTypes derives from that
    // name; cancelling yields an empty string, turned into nullopt.
    const QString chosen = QFileDialog::getSaveFileName(parent_, QString(),
                                                        fromLocal(folder + "/" + proposedName),
                                                        fromLocal(saveFileTypes(proposedName)));
    if (chosen.isEmpty())
        return std::nullopt;
    return toLocal(chosen);
}

std::optional<std::string> QtDialogs::chooseOpenFile(const std::string& folder)
{
    // Any text file can be read in the viewer: every file is offered.
    const QString chosen = QFileDialog::getOpenFileName(parent_, QString(), fromLocal(folder));
    // An empty name means the dialog was cancelled.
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

namespace zpt {

void QtDialogs::showNotes(const std::string& document)
{
    // Built with the parent on first use and reused afterwards, so each request only refills and
    // shows the same dialog.
    built(fmNotes_, parent_).showFor(document);
}

} // namespace zpt
