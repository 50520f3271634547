/*
 * Tests the log viewer. It shows log lines in a text view and uses two radio buttons to switch
 * between the whole log and only the lines with errors. Each loadLog sets the title and the lines
 * and turns the filter back to the whole log, while showLog runs the viewer modally.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "session/ui/ViewLog.h"

namespace zpt {
namespace {

// Of the two QSO lines, only the third entry, with its 56* field, counts as an error; the line
// with OK+BONUS does not.
const std::vector<std::string> sampleLog{
    "Session of 10 minute duration started at: 2026-12-15 1405 for Vexil ZPT",
    "2026-12-15 1406 K1ABC         BOB           123     : OK          OK+BONUS    OK          3    650    28      70",
    "2026-12-15 1408 W1XYZ         JIM           55      : OK          OK          56*         2    700    22      60",
    "Session stopped at: 2026-12-15 1415",
};

struct ViewLogWindow : ::testing::Test {
    TfmViewLog fmViewLog;
    QPlainTextEdit* moLogView = fmViewLog.findChild<QPlainTextEdit*>("moLogView");
    QRadioButton* complete = fmViewLog.findChild<QRadioButton*>("rbShowCompleteLog");
    QRadioButton* errors = fmViewLog.findChild<QRadioButton*>("rbShowOnlyLogErrors");
    // A radio item answers a click on its button or its label, not on the space beside them.
    static void click(QRadioButton* item) { QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2)); }
    // An empty view still splits into one empty string.
    QStringList shown() const { return moLogView->toPlainText().split('\n'); }
};

TEST_F(ViewLogWindow, filterSwitchesBetweenErrorsAndTheWholeLogWithoutLosingLines)
{
    fmViewLog.loadLog("Viewing Your Current Log", sampleLog);
    fmViewLog.show();
    EXPECT_EQ(fmViewLog.windowTitle(), "Viewing Your Current Log");
    EXPECT_EQ(shown().size(), 4);

    click(errors);
    EXPECT_EQ(shown(), QStringList{QString::fromStdString(sampleLog[2])});

    click(complete);
    ASSERT_EQ(shown().size(), 4);
    // Switching back restores the whole log, with no line lost.
    EXPECT_EQ(shown()[1].toStdString(), sampleLog[1]);
}

TEST_F(ViewLogWindow, everyOpeningStartsOnTheWholeLog)
{
    fmViewLog.loadLog("first", sampleLog);
    fmViewLog.show();
    click(errors);
    fmViewLog.loadLog("Viewing /logs/old.log", {sampleLog[0], sampleLog[1]});
    EXPECT_TRUE(complete->isChecked());
    EXPECT_EQ(fmViewLog.windowTitle(), "Viewing /logs/old.log");
    EXPECT_EQ(shown().size(), 2);
}

TEST_F(ViewLogWindow, errorsOnlyOfAnAllRightLogIsEmpty)
{
    fmViewLog.loadLog("x", {sampleLog[0], sampleLog[1]});
    fmViewLog.show();
    click(errors);
    EXPECT_TRUE(moLogView->toPlainText().isEmpty());
}

TEST_F(ViewLogWindow, escapeClosesTheModalViewer)
{
    // The timer is queued before the modal showLog starts. It fires inside showLog's event loop,
    // and the Escape key ends it.
    QTimer::singleShot(0, &fmViewLog, [this] { QTest::keyClick(moLogView, Qt::Key_Escape); });
    fmViewLog.showLog("Viewing Your Current Log", sampleLog);
    EXPECT_FALSE(fmViewLog.isVisible());
}

TEST_F(ViewLogWindow, notesExplainTheReviewLines)
{
    const auto notes = fmViewLog.findChild<QPlainTextEdit*>("moNotes")->toPlainText().split('\n');
    // The notes text has four lines.
    ASSERT_EQ(notes.size(), 4);
    EXPECT_TRUE(notes[1].startsWith("Note 2: In the case of logging errors"));
}

} // namespace
} // namespace zpt
