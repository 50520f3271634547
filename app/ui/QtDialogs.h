#pragma once

#include <memory>
#include <string>

#include "core/Dialogs.h"

class QWidget;

namespace zpt {

class Prompts;
class KeyerLink;
class Sequencer;
class Random;
class TfmSetupUser;
class TfmImportMembers;
class TfmConfigSession;
class TfmArduinoTests;
class TfmAbout;
class PortConnection;
class TfmConnect;
class TfmViewLog;
class TfmReviseQso;
class TfmSelectContest;
class TfmBandConditions;
class TfmNotes;

// What the dialog windows reach outside themselves.
struct DialogSeams {
    Prompts& prompts;
    KeyerLink& keyer;
    Sequencer& sequencer;
    Random& random;
    std::string programFolder;
    PortConnection* connection = nullptr;   // behind the port dialog
};

// The real modal windows, each created when it is first shown and kept for the
// rest of the run: a start builds only the main window. Without a port
// connection the port window is never built and Connect does nothing.
class QtDialogs final : public Dialogs {
public:
    QtDialogs(QWidget* parent, DialogSeams seams);
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    bool showConnect() override;
    bool showSetupUser(const std::string& userRestartPath, Contest contest) override;
    std::optional<std::string> showImportMembers(const ImportSetup& setup) override;
    std::optional<SessionConfig> showConfigSession(const SessionConfigRequest& request) override;
    std::optional<std::string> showSelectContest(const std::string& currentName) override;
    void showArduinoTests() override;
    bool showBandConditions(const std::string& bandConditionsPath) override;
    void showAbout() override;
    void showViewLog(const std::string& caption, const std::vector<std::string>& lines) override;
    std::optional<std::string> showReviseQso(const std::string& original) override;
    std::optional<std::string> chooseSaveFile(const std::string& folder,
                                              const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& folder) override;
    bool openDocument(const std::string& pathOrUrl) override;
    void showNotes(const std::string& document) override;

    TfmConfigSession& configSession();
    TfmAbout& about();
    // Builds every window not shown yet, for a look at all of them at once.
    void buildEveryWindow();

private:
    TfmSetupUser& setupUser();
    TfmImportMembers& importMembers();
    TfmViewLog& viewLog();
    TfmArduinoTests& arduinoTests();
    TfmReviseQso& reviseQso();
    TfmSelectContest& selectContest();
    TfmBandConditions& bandConditions();

    QWidget* parent_;
    DialogSeams seams_;
    std::unique_ptr<TfmConnect> fmConnect_;
    std::unique_ptr<TfmSetupUser> fmSetupUser_;
    std::unique_ptr<TfmImportMembers> fmImportMembers_;
    std::unique_ptr<TfmViewLog> fmViewLog_;
    std::unique_ptr<TfmConfigSession> fmConfigSession_;
    std::unique_ptr<TfmArduinoTests> fmArduinoTests_;
    std::unique_ptr<TfmAbout> fmAbout_;
    std::unique_ptr<TfmReviseQso> fmReviseQso_;
    std::unique_ptr<TfmSelectContest> fmSelectContest_;
    std::unique_ptr<TfmBandConditions> fmBandConditions_;
    std::unique_ptr<TfmNotes> fmNotes_;
};

} // namespace zpt
