/*
 * Shows the program's built-in notes in a modal dialog. The Markdown for each document is read
 * from a Qt resource named after it, and the resources are registered once, on the first lookup.
 * prepare sets the title and text without showing the window, and showFor runs it modally.
 */
#include "app/ui/NotesViewer.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/ui/Widgets.h"

// The notes are compiled into a static library: their resources are registered by hand.
static void registerNotes()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function.
    Q_INIT_RESOURCE(Notes);
}

namespace zpt {

TfmNotes::TfmNotes(QWidget* parent) : QDialog(parent)
{
    setObjectName("fmNotes");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    moNotes = new QTextBrowser(this);
    moNotes->setObjectName("moNotes");
    moNotes->setOpenExternalLinks(true);
    column->addWidget(moNotes, 1);
    auto* bnClose = makeButton(this, "Close", "bnClose");
    column->addLayout(buttonRow({bnClose}));
    connect(bnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 640);
}

QString TfmNotes::notesText(const std::string& document)
{
    // A function-local static calls registerNotes exactly once, on the first lookup.
    static const bool registered = (registerNotes(), true);
    (void)registered;
    // For example, "UserNotes" opens ":/notes/UserNotes.md"; a name with no resource gives an
    // empty string.
    QFile file(QStringLiteral(":/notes/") + fromLocal(document) + QStringLiteral(".md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TfmNotes::prepare(const std::string& document)
{
    // Only the exact name "BuildNotes" gets the construction title; any other name is titled as
    // user notes.
    const bool construction = document == "BuildNotes";
    setWindowTitle(construction ? "ZPT Simulator - Construction Notes" : "ZPT Simulator - User Notes");
    moNotes->setMarkdown(notesText(document));
    // Returning to the start keeps a reused dialog from opening where the last document left off.
    moNotes->moveCursor(QTextCursor::Start);
    moNotes->setFocus();
}

void TfmNotes::showFor(const std::string& document)
{
    prepare(document);
    exec();
}

} // namespace zpt
