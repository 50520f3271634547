#pragma once

#include <QDialog>

#include <string>

class QTextBrowser;

namespace zpt {

// The user or construction notes read inside the program, from the copy of
// their text the program carries: Help works where no PDF viewer is set up.
class TfmNotes : public QDialog {
public:
    explicit TfmNotes(QWidget* parent = nullptr);

    // Fills the window with the named notes ("UserNotes", "BuildNotes") without showing it.
    void prepare(const std::string& document);
    void showFor(const std::string& document);

    // The program's copy of the named notes as Markdown; empty for an unknown name.
    static QString notesText(const std::string& document);

private:
    QTextBrowser* moNotes = nullptr;
};

} // namespace zpt
