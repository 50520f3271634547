#pragma once

#include <memory>

#include "app/Dialogs.h"

class QWidget;

namespace zpt {

class TfmViewLog;
class TfmReviseQso;

// The real modal windows. Each window is set once it exists; until then its
// command does nothing.
class QtDialogs final : public Dialogs {
public:
    // Creates the dialogs once, in the program's fixed order; they live as long as this.
    explicit QtDialogs(QWidget* parent);
    ~QtDialogs() override;

    bool showConnect() override;
    bool showSetupUser() override;
    std::optional<std::string> showImportMembers(const std::string& defaultFolder) override;
    bool showConfigSession() override;
    bool showSelectContest() override;
    void showArduinoTests() override;
    void showAbout() override;
    void showViewLog(const std::string& caption, const std::vector<std::string>& lines) override;
    std::optional<std::string> showReviseQso(const std::string& original) override;
    std::optional<std::string> chooseSaveFile(const std::string& folder,
                                              const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& folder) override;
    bool openDocument(const std::string& pathOrUrl) override;

private:
    QWidget* parent_;
    std::unique_ptr<TfmViewLog> fmViewLog_;
    std::unique_ptr<TfmReviseQso> fmReviseQso_;
};

} // namespace zpt
