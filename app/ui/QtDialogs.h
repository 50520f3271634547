#pragma once

#include <memory>

#include "app/Dialogs.h"

class QWidget;

namespace zpt {

class Prompts;
class TfmConfigSession;
class TfmAbout;

// The real modal windows, created once in their fixed order and kept for the run.
// A window that is not built yet leaves its command without effect.
class QtDialogs final : public Dialogs {
public:
    QtDialogs(QWidget* parent, Prompts& prompts);
    ~QtDialogs() override;

    bool showConnect() override;
    bool showSetupUser() override;
    std::optional<std::string> showImportMembers(const std::string& defaultFolder) override;
    std::optional<SessionConfig> showConfigSession(const SessionConfigRequest& request) override;
    bool showSelectContest() override;
    void showArduinoTests() override;
    void showAbout() override;
    std::optional<std::string> chooseSaveFile(const std::string& folder,
                                              const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& folder) override;
    bool openDocument(const std::string& pathOrUrl) override;

    TfmConfigSession& configSession() { return *fmConfigSession_; }
    TfmAbout& about() { return *fmAbout_; }

private:
    QWidget* parent_;
    Prompts& prompts_;
    // In the order of creation, after the main window: the port window, operator
    // information, pool import, log viewer, then these, then QSO revision and contest.
    std::unique_ptr<TfmConfigSession> fmConfigSession_;
    std::unique_ptr<TfmAbout> fmAbout_;
};

} // namespace zpt
