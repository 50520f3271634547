#pragma once

#include "app/Dialogs.h"

class QWidget;

namespace zpt {

class TfmConnect;

// The real modal windows. Each window is set once it exists; until then its
// command does nothing.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    void setConnect(TfmConnect* window) { fmConnect_ = window; }

    bool showConnect() override;
    bool showSetupUser() override;
    std::optional<std::string> showImportMembers(const std::string& defaultFolder) override;
    bool showConfigSession() override;
    bool showSelectContest() override;
    void showArduinoTests() override;
    void showAbout() override;
    std::optional<std::string> chooseSaveFile(const std::string& folder,
                                              const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& folder) override;
    bool openDocument(const std::string& pathOrUrl) override;

private:
    QWidget* parent_;
    TfmConnect* fmConnect_ = nullptr;
};

} // namespace zpt
