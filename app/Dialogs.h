#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zpt {

// The modal windows as the core sees them: each is shown, and its result returned.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The port dialog; true when the user connected.
    virtual bool showConnect() = 0;
    // Operator information; true when applied.
    virtual bool showSetupUser() = 0;
    // Caller pool import; the destination pool file when "Use as Callers" was pressed.
    virtual std::optional<std::string> showImportMembers(const std::string& defaultFolder) = 0;
    // Session configuration; true when applied.
    virtual bool showConfigSession() = 0;
    // Contest selection; true when applied.
    virtual bool showSelectContest() = 0;
    virtual void showArduinoTests() = 0;
    virtual void showAbout() = 0;
    // The log viewer with its caption and the lines to show; it opens on the whole log.
    virtual void showViewLog(const std::string& caption, const std::vector<std::string>& lines) = 0;
    // The QSO revision window showing the row's received items; the revised text
    // when the user applies it, none when cancelled.
    virtual std::optional<std::string> showReviseQso(const std::string& original) = 0;

    // A file to save to (proposed folder and name) or to open (folder); none on cancel.
    virtual std::optional<std::string> chooseSaveFile(const std::string& folder,
                                                      const std::string& proposedName) = 0;
    virtual std::optional<std::string> chooseOpenFile(const std::string& folder) = 0;

    // Hands a document path or web address to the desktop; false when it cannot.
    virtual bool openDocument(const std::string& pathOrUrl) = 0;
};

} // namespace zpt
