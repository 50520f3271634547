#include <gtest/gtest.h>

#include <QTextBrowser>

#include <tuple>

#include "app/ui/NotesViewer.h"

namespace zpt {
namespace {

TEST(NotesWindow, showsTheNotesTheProgramCarriesAsFormattedText)
{
    for (const auto& [document, title, heading] :
         {std::tuple{"UserNotes", "ZPT Simulator - User Notes", "Practising at once"},
          std::tuple{"BuildNotes", "ZPT Simulator - Construction Notes", ""}}) {
        SCOPED_TRACE(document);
        EXPECT_FALSE(TfmNotes::notesText(document).isEmpty());
        TfmNotes window;
        window.prepare(document);
        EXPECT_EQ(window.windowTitle().toStdString(), title);
        const QString shown = window.findChild<QTextBrowser*>("moNotes")->toPlainText();
        EXPECT_FALSE(shown.contains("## ")) << "headings are formatted, not shown as Markdown";
        EXPECT_TRUE(shown.contains(heading));
    }
    EXPECT_TRUE(TfmNotes::notesText("NoSuchNotes").isEmpty());
}

} // namespace
} // namespace zpt
