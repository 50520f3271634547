#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/DialogData.h"

namespace zpt {

// The notes that come with the program, by name; the program carries their text.
inline constexpr const char* userNotesDocument = "UserNotes";
inline constexpr const char* constructionNotesDocument = "BuildNotes";

// The modal windows as the core sees them: each is shown, and its result returned.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The port dialog; true when the user connected.
    virtual bool showConnect() = 0;
    // Operator information kept in the settings file, labelled for the contest;
    // true when applied (the file then holds the new values).
    virtual bool showSetupUser(const std::string& userRestartPath, Contest contest) = 0;
    // Caller pool import; the pool file written when "Use as Callers" was
    // pressed (the chosen pool size is then stored as NUM_CALLERS).
    virtual std::optional<std::string> showImportMembers(const ImportSetup& setup) = 0;
    // Session configuration; the applied choices, none when cancelled.
    virtual std::optional<SessionConfig> showConfigSession(const SessionConfigRequest& request) = 0;
    // Contest selection showing the current contest; the chosen name when
    // applied (empty when nothing was selected).
    virtual std::optional<std::string> showSelectContest(const std::string& currentName) = 0;
    virtual void showArduinoTests() = 0;
    // The software keyer's band conditions kept in the settings file; true
    // when applied (the file then holds the new conditions).
    virtual bool showBandConditions(const std::string& bandConditionsPath) = 0;
    virtual void showAbout() = 0;
    // The log viewer with its caption and the lines to show; it opens on the whole log.
    virtual void showViewLog(const std::string& caption, const std::vector<std::string>& lines) = 0;
    // The QSO revision window showing the row's received items; the revised text
    // when the user applies it, none when cancelled.
    virtual std::optional<std::string> showReviseQso(const std::string& original) = 0;

    // A file to save to (proposed folder and name; the name's ending chooses the
    // file types offered, see saveFileTypes) or to open (folder); none on cancel.
    virtual std::optional<std::string> chooseSaveFile(const std::string& folder,
                                                      const std::string& proposedName) = 0;
    virtual std::optional<std::string> chooseOpenFile(const std::string& folder) = 0;

    // Hands a document path or web address to the desktop; false when it cannot.
    virtual bool openDocument(const std::string& pathOrUrl) = 0;
    // Shows the program's own copy of the user or construction notes in a window.
    virtual void showNotes(const std::string& document) = 0;
};

// The file types a save window offers for a proposed name: its own type first, then all files.
inline std::string saveFileTypes(const std::string& proposedName)
{
    const auto endsWith = [&proposedName](const char* ending) {
        const std::string e(ending);
        return proposedName.size() >= e.size() && proposedName.compare(proposedName.size() - e.size(), e.size(), e) == 0;
    };
    if (endsWith(".csv"))
        return "CSV files (*.csv);;All files (*)";
    if (endsWith(".txt"))
        return "Text files (*.txt);;All files (*)";
    return "Log files (*.log);;All files (*)";
}

} // namespace zpt
