#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QPlainTextEdit;
class QRadioButton;

namespace zpt {

// The log viewer: a log, whole or only its wrongly copied QSOs, above the notes
// that explain the review lines.
class TfmViewLog : public QDialog {
    Q_OBJECT
public:
    explicit TfmViewLog(QWidget* parent = nullptr);

    // Takes a copy of the lines under the caption, on "Show Complete Log".
    void loadLog(const std::string& caption, const std::vector<std::string>& lines);
    // Loads the log and shows the viewer modally.
    void showLog(const std::string& caption, const std::vector<std::string>& lines);

    // Fills the text box from the viewer lines by the selected radio item.
    void refillLogView();

private:
    void rgShowControlClick();

    // The text box is always refilled from this copy, so switching the filter
    // back and forth never loses a line.
    std::vector<std::string> viewerLines_;
    QButtonGroup* rgShowControl = nullptr;
    QRadioButton* rbComplete = nullptr;
    QRadioButton* rbErrors = nullptr;
    QPlainTextEdit* moLogView = nullptr;
    QPlainTextEdit* moNotes = nullptr;
};

} // namespace zpt
