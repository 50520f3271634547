#pragma once

#include <QDialog>

#include <optional>

#include "pool/MemberImport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zpt {

// "Importing Member Information": builds a caller pool file from a member list
// or a super check partial file.
class TfmImportMembers : public QDialog {
    Q_OBJECT
public:
    TfmImportMembers(Prompts& prompts, Random& random, QWidget* parent = nullptr);

    // Fills the window for this showing and activates it (without showing it).
    void prepare(const ImportSetup& setup);
    // Prepares, shows the window modally and returns what was taken into use.
    std::optional<ImportOutcome> showFor(const ImportSetup& setup);

    const MemberImport& import() const { return import_; }

private:
    void bnBrowseClick();
    void bnBrowseSaveClick();
    void bnProcessClick();
    void bnApplyClick();
    void bnCancelClick();
    void showChoices();
    void takeChoices();
    void showResults();
    void showApplyState();
    // Where the save window starts: the typed file, else the caller pool's name.
    std::string proposedPoolFile() const;

    MemberImport import_;
    QPlainTextEdit* moInstruct = nullptr;
    QLineEdit* ebSource = nullptr;
    QPushButton* bnBrowse = nullptr;
    QLineEdit* ebDest = nullptr;
    QPushButton* bnBrowseSave = nullptr;
    QLabel* lblSamples = nullptr;
    QComboBox* cbNumCallers = nullptr;
    QComboBox* cbPitchLimit = nullptr;
    QComboBox* cbMinSpeed = nullptr;
    QComboBox* cbMaxSpeed = nullptr;
    QComboBox* cbMinVolume = nullptr;
    QComboBox* cbMaxVolume = nullptr;
    QPushButton* bnProcess = nullptr;
    QPlainTextEdit* moResults = nullptr;
    QPushButton* bnApply = nullptr;
    QPushButton* bnCancel = nullptr;
};

} // namespace zpt
