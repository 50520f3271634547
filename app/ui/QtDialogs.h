#pragma once

#include <memory>

#include "app/Dialogs.h"

class QWidget;

namespace zpt {

class Prompts;
class Random;
class TfmSetupUser;
class TfmImportMembers;
class TfmSelectContest;

// The real modal windows. Each window is set once it exists; until then its
// command does nothing.
class QtDialogs final : public Dialogs {
public:
    // Creates the dialogs once, in the order of the program's start-up.
    QtDialogs(QWidget* parent, Prompts& prompts, Random& random);
    ~QtDialogs() override;

    bool showConnect() override;
    bool showSetupUser(const std::string& userRestartPath, Contest contest) override;
    std::optional<std::string> showImportMembers(const ImportSetup& setup) override;
    bool showConfigSession() override;
    std::optional<std::string> showSelectContest(const std::string& currentName) override;
    void showArduinoTests() override;
    void showAbout() override;
    std::optional<std::string> chooseSaveFile(const std::string& folder,
                                              const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& folder) override;
    bool openDocument(const std::string& pathOrUrl) override;

private:
    QWidget* parent_;
    std::unique_ptr<TfmSetupUser> fmSetupUser_;
    std::unique_ptr<TfmImportMembers> fmImportMembers_;
    std::unique_ptr<TfmSelectContest> fmSelectContest_;
};

} // namespace zpt
