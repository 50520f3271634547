#pragma once

#include <memory>
#include <string>

#include "app/Dialogs.h"

class QWidget;

namespace zpt {

class Prompts;
class KeyerLink;
class Waiter;
class TfmArduinoTests;
class PortConnection;
class TfmConnect;
class TfmViewLog;
class TfmReviseQso;

// What the dialog windows reach outside themselves.
struct DialogSeams {
    Prompts& prompts;
    KeyerLink& keyer;
    Waiter& waiter;
    std::string programFolder;
    PortConnection* connection = nullptr;   // behind the port dialog
};

// The real modal windows, created once here in the program's fixed order and
// kept for the whole run. A window not built yet makes its command do nothing.
class QtDialogs final : public Dialogs {
public:
    QtDialogs(QWidget* parent, DialogSeams seams);
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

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
    DialogSeams seams_;
    std::unique_ptr<TfmConnect> fmConnect_;
    std::unique_ptr<TfmViewLog> fmViewLog_;
    std::unique_ptr<TfmArduinoTests> fmArduinoTests_;
    std::unique_ptr<TfmReviseQso> fmReviseQso_;
};

} // namespace zpt
