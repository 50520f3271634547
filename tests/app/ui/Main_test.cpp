#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/Trainer.h"
#include "app/ui/Main.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

using Strings = std::vector<std::string>;

struct MainWindow : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    TfmMain fmMain;
    Trainer trainer{folder.path(), TrainerSeams{fmMain, world.prompts, world.dialogs, world.keyer, world.clock,
                                                world.sequencer, world.random}};

    MainWindow()
    {
        fmMain.attach(trainer);
        OperatorProfile& p = trainer.state().profile;
        p.preparedCq = "<M,CQ,>";
        p.preparedQrl = "<M,QRL?,>";
        p.preparedExchange = "<M,@ 5NN,>";
        p.preparedTu = "<M,TU,>";
        p.preparedNameRequest = "<M,NAME?,>";
        trainer.state().callersToSend = {"K1ABC,BOB,12,"};
        trainer.state().callerMessages = {"<D,K1ABC,BOB,12,600,25,200,>"};
    }

    void show()
    {
        fmMain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fmMain));
    }
};

TEST_F(MainWindow, opensIdleWithOnlyStartAndTheEntryAvailable)
{
    show();
    EXPECT_TRUE(fmMain.bnStart->isEnabled());
    for (auto* b : {fmMain.bnPause, fmMain.bnResume, fmMain.bnStop, fmMain.bnCallCQ, fmMain.bnEditQso})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(fmMain.ebEntry->isEnabled());
    EXPECT_FALSE(fmMain.shBonus->isVisible());
    EXPECT_EQ(fmMain.bnStop->toolTip(), "Pressing this will end your session");
    EXPECT_EQ(fmMain.lvLog->columnCount(), 8);
}

TEST_F(MainWindow, groupCaptionsAreBoldAndTheEntryIsLargeBoldCondensed)
{
    EXPECT_TRUE(fmMain.gbEntry->font().bold());
    EXPECT_FALSE(fmMain.lvLog->font().bold());
    EXPECT_FALSE(fmMain.bnStart->font().bold());
    EXPECT_TRUE(fmMain.bnCallCQ->font().bold());
    EXPECT_TRUE(fmMain.ebEntry->font().bold());
    EXPECT_EQ(fmMain.ebEntry->font().pixelSize(), 27);
    EXPECT_EQ(fmMain.ebEntry->font().stretch(), QFont::Condensed);
    EXPECT_EQ(fmMain.font().pointSize(), 8);
}

TEST_F(MainWindow, showsTheContestInTitleF6AndColumnsOnActivation)
{
    trainer.state().contestName = "ARRL DX CW";
    show();
    EXPECT_TRUE(fmMain.windowTitle().startsWith("Vexil-Simulator de QX0Z: ARRL DX CW [Built: "));
    EXPECT_EQ(fmMain.bnRequestName->text(), "F6 - RST?");
    EXPECT_EQ(fmMain.lvLog->horizontalHeaderItem(7)->text(), "Rcvd PWR");
    EXPECT_EQ(fmMain.lvLog->horizontalHeaderItem(2)->text(), "Sent Call");
}

TEST_F(MainWindow, menuHoldsEveryCommandInOrderWithItsSeparatorsAndAHiddenTools)
{
    Strings seen;
    for (QAction* top : fmMain.menuBar()->actions()) {
        seen.push_back("[" + top->text().toStdString() + (top->isVisible() ? "" : " hidden") + "]");
        for (QAction* a : top->menu()->actions())
            seen.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    }
    EXPECT_EQ(seen, (Strings{"[File]", "Change Contest", "-", "Build New Set of Callers", "-",
                             "Save Current Session Log", "-", "Exit", "[Ports]", "Connect", "Disconnect", "[Setup]",
                             "Operator Info", "Configure Session", "-", "Test Arduino", "Band Conditions", "[Scores]",
                             "View Your Current Log", "View a Previous Log", "-", "Previous in Competition", "-", "Statistics", "[Help]",
                             "Construction Notes", "User Notes", "-", "Digital Potentiometer Data",
                             "Operational Amplifier Data", "-", "Check for Updates", "-", "About Vexil", "About ZPT",
                             "-", "About ARRL-DX-CW", "-", "About ZPT Simulator", "[Tools hidden]",
                             "Generate Training Data"}));
}

TEST_F(MainWindow, menuCommandsReachTheirWindows)
{
    show();
    for (const char* name : {"ChangeContest1", "Connect1", "OperatorInfo1", "ConfigureSession1", "TestArduino1",
                             "BandConditions1", "AboutZPTSimulator1", "AboutARRLDXCW1"})
        fmMain.findChild<QAction*>(name)->trigger();
    EXPECT_EQ(world.dialogs.opened, (Strings{"SelectContest", "Connect", "SetupUser", "ConfigSession",
                                             "ArduinoTests", "BandConditions", "About", "Document:https://www.arrl.org/arrl-dx"}));
}

TEST_F(MainWindow, enterAndFunctionKeysInTheEntryFieldWorkAQso)
{
    show();
    fmMain.ebEntry->setFocus();
    QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
    EXPECT_EQ(trainer.phase(), SessionPhase::Started);
    EXPECT_TRUE(fmMain.tmSession->isActive());
    EXPECT_EQ(fmMain.tmSession->interval(), 1000);
    world.keyer.sent.clear();

    QTest::keyClick(fmMain.ebEntry, Qt::Key_F1);
    QTest::keyClicks(fmMain.ebEntry, "K1ABC");
    QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
    EXPECT_EQ(fmMain.ebEntry->text(), "K1ABC ");
    EXPECT_EQ(fmMain.ebEntry->cursorPosition(), 6);
    QTest::keyClicks(fmMain.ebEntry, "BOB 12");
    QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
    EXPECT_EQ(world.keyer.commands(),
              (Strings{"<M,CQ,>", "<D,K1ABC,BOB,12,600,25,200,>", "<C,>", "<M,K1ABC 5NN,>", "<X,K1ABC,>", "<M,TU,>",
                       "<D,K1ABC,BOB,12,600,25,200,>", "<C,>"}));
    EXPECT_EQ(fmMain.ebEntry->text(), "");
    ASSERT_EQ(fmMain.lvLog->rowCount(), 1);
    EXPECT_EQ(fmMain.lvLog->item(0, 5)->background().color(), QColor(Qt::yellow));
    EXPECT_EQ(fmMain.lvLog->item(0, 0)->background().color(), QColor(192, 192, 192));
}

TEST_F(MainWindow, controlButtonsFollowTheSession)
{
    show();
    fmMain.bnStart->click();
    EXPECT_TRUE(fmMain.bnCallCQ->isEnabled() && fmMain.bnEditQso->isEnabled() && fmMain.bnStop->isEnabled());
    EXPECT_EQ(fmMain.ebRemainingTime->palette().color(QPalette::Base), QColor(Qt::white));
    fmMain.bnPause->click();
    EXPECT_FALSE(fmMain.gbEntry->isEnabled());
    EXPECT_FALSE(fmMain.tmSession->isActive());
    EXPECT_EQ(fmMain.ebRemainingTime->palette().color(QPalette::Base), QColor(Qt::yellow));
    fmMain.bnResume->click();
    EXPECT_TRUE(fmMain.bnCallCQ->isEnabled());
    EXPECT_FALSE(fmMain.bnEditQso->isEnabled());
    fmMain.bnStop->click();
    EXPECT_TRUE(fmMain.bnStart->isEnabled());
    EXPECT_FALSE(fmMain.gbEntry->isEnabled());
    EXPECT_EQ(fmMain.ebRemainingTime->palette().color(QPalette::Base), QColor(Qt::red));
}

TEST_F(MainWindow, theF1ButtonPollsTheKeyerAndPutsTheFocusInTheEntry)
{
    show();
    fmMain.bnStart->click();
    world.keyer.sent.clear();
    fmMain.bnCallCQ->click();
    EXPECT_EQ(world.keyer.commands().size(), 13u);
    EXPECT_TRUE(fmMain.ebEntry->hasFocus());
}

TEST_F(MainWindow, theStoredLayoutIsAppliedWhenTheWindowFirstShowsAndStoredWhenItCloses)
{
    folder.write("MainDisplayRestart.rst", "MAIN_DISPLAY_WIDTH=700\r\nRCALL_COLUMN_WIDTH=123\r\nDATE_COLUMN_WIDTH=0\r\n");
    const int dateWidth = fmMain.lvLog->columnWidth(0);
    show();
    EXPECT_EQ(fmMain.lvLog->columnWidth(5), 123);
    EXPECT_EQ(fmMain.lvLog->columnWidth(0), dateWidth) << "a width of 0 is ignored";
    EXPECT_EQ(fmMain.width(), 700);
    fmMain.lvLog->setColumnWidth(5, 77);
    fmMain.close();
    EXPECT_NE(folder.read("MainDisplayRestart.rst").find("RCALL_COLUMN_WIDTH=77\r\n"), std::string::npos);
}

TEST_F(MainWindow, theRemainingLabelFollowsTheSessionConfiguration)
{
    SessionConfig config;
    config.openEnded = true;
    world.dialogs.configResult = config;
    trainer.configureSession();
    EXPECT_EQ(fmMain.Label1->text(), "Open-ended");
    config.openEnded = false;
    config.duration = "10";
    config.prefillBonus = true;
    world.dialogs.configResult = config;
    trainer.configureSession();
    EXPECT_EQ(fmMain.Label1->text(), "Remain(mins:secs)");
    EXPECT_TRUE(fmMain.tmBonus->isActive());
}

TEST_F(MainWindow, f12HandsTheListItsLastRowAndACharacterKeyOrDoubleClickRevisesARow)
{
    show();
    fmMain.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1401", "K1ABC", "JOHN", "1", "K1ABC", "BOB", "12"});
    fmMain.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1402", "W2XYZ", "JOHN", "2", "W2XY", "ANN", "7"});
    QTest::keyClick(fmMain.ebEntry, Qt::Key_F12);
    EXPECT_EQ(fmMain.lvLog->currentRow(), 1);
    EXPECT_TRUE(fmMain.lvLog->item(1, 0)->isSelected());
    EXPECT_NE(fmMain.lvLog->focusPolicy(), Qt::NoFocus);

    QTest::keyClick(fmMain.lvLog, Qt::Key_Up);
    EXPECT_TRUE(world.dialogs.opened.empty()) << "a key that types nothing only moves in the list";
    fmMain.lvLog->setCurrentCell(1, 0);
    world.dialogs.reviseResults = {std::string("W2XYZ ANN 7")};
    QTest::keyClick(fmMain.lvLog, Qt::Key_W);
    EXPECT_EQ(world.dialogs.opened, Strings{"ReviseQso:W2XY ANN 7"});
    EXPECT_EQ(fmMain.lvLog->item(1, 5)->text(), "W2XYZ");
    EXPECT_EQ(fmMain.lvLog->item(1, 1)->text(), "1402");

    world.dialogs.reviseResults = {std::string("K1ABD BOB 12")};
    QWidget* cells = fmMain.lvLog->viewport();
    const QPoint cell = fmMain.lvLog->visualItemRect(fmMain.lvLog->item(0, 5)).center();
    QTest::mouseClick(cells, Qt::LeftButton, {}, cell);
    QTest::mouseDClick(cells, Qt::LeftButton, {}, cell);
    EXPECT_EQ(fmMain.lvLog->item(0, 5)->text(), "K1ABD");
}

TEST_F(MainWindow, enterEscBlankLettersAndDigitsOnTheFocusedRowOpenTheRevision)
{
    show();
    fmMain.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1401", "K1ABC", "JOHN", "1", "K1ABC", "BOB", "12"});
    fmMain.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1402", "W2XYZ", "JOHN", "2", "W2XY", "ANN", "7"});
    const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_Return, "Enter"}, {Qt::Key_Enter, "keypad Enter"},
                                                    {Qt::Key_Escape, "Esc"},   {Qt::Key_Space, "blank"},
                                                    {Qt::Key_J, "letter"},     {Qt::Key_7, "digit"}};
    for (auto [key, what] : keys) {
        QTest::keyClick(fmMain.ebEntry, Qt::Key_F12);
        world.dialogs.opened.clear();
        QTest::keyClick(fmMain.lvLog, key);
        EXPECT_EQ(world.dialogs.opened, Strings{"ReviseQso:W2XY ANN 7"}) << what;
        EXPECT_TRUE(fmMain.lvLog->hasFocus()) << "cancelled: the list keeps the keyboard after " << what;
    }
    world.dialogs.opened.clear();
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home})
        QTest::keyClick(fmMain.lvLog, key);
    EXPECT_TRUE(world.dialogs.opened.empty()) << "keys that move only move";
}

TEST_F(MainWindow, aNewRowBecomesTheFocusedRowWhileTheEntryKeepsTheKeyboard)
{
    show();
    fmMain.ebEntry->setFocus();
    fmMain.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1401", "K1ABC", "JOHN", "1", "K1ABC", "BOB", "12"});
    fmMain.addLoggedQso(LoggedQsoRow{"15-Dec-26", "1402", "W2XYZ", "JOHN", "2", "W2XY", "ANN", "7"});
    EXPECT_EQ(fmMain.focusedLoggedQso(), std::optional<std::size_t>(1));
    EXPECT_FALSE(fmMain.lvLog->item(1, 5)->isSelected()) << "its colours stay in sight";
    EXPECT_TRUE(fmMain.ebEntry->hasFocus());
}

TEST_F(MainWindow, fileExitStaysOpenWhenTheOfferedSaveFails)
{
    show();
    trainer.state().unsavedQsos = true;
    world.prompts.answers = {true};
    world.dialogs.saveResult = folder.file("no-such-folder/QX0Z.log");
    fmMain.findChild<QAction*>("Exit1")->trigger();
    EXPECT_TRUE(fmMain.isVisible());
    EXPECT_EQ(world.prompts.asked.front().title, "Warning");
}

// While the F1 button's polls go out, letters appear in the entry at once and
// Enter waits until the polls are done.
TEST_F(MainWindow, duringASequenceTypingShowsAtOnceAndKeysWaitTheirTurn)
{
    show();
    fmMain.bnStart->click();
    world.keyer.sent.clear();
    world.sequencer.holding = true;
    fmMain.bnCallCQ->click();
    ASSERT_TRUE(world.sequencer.busy());
    QTest::keyClicks(fmMain.ebEntry, "K1ABC");
    EXPECT_EQ(fmMain.ebEntry->text(), "K1ABC");
    QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
    EXPECT_EQ(world.keyer.commands().size(), 3u);

    world.sequencer.finish();
    const Strings sent = world.keyer.commands();
    ASSERT_EQ(sent.size(), 15u);
    EXPECT_EQ(sent[12], "<C,>");
    EXPECT_EQ(sent[13], "<M,K1ABC 5NN,>");
    EXPECT_EQ(sent[14], "<X,K1ABC,>");
    EXPECT_EQ(fmMain.ebEntry->text(), "K1ABC ");
}

// F12 hands the keyboard to the list at once: Enter typed next reaches the
// list and opens the revision of the row the queued F3 logs, not a new CQ.
TEST_F(MainWindow, duringASequenceTheKeysAfterF12ReachTheListAndReviseTheRowLoggedBeforeIt)
{
    show();
    fmMain.bnStart->click();
    world.dialogs.opened.clear();
    world.sequencer.holding = true;
    fmMain.bnCallCQ->click();
    QTest::keyClicks(fmMain.ebEntry, "K1ABC BOB 12");
    QTest::keyClick(fmMain.ebEntry, Qt::Key_F3);
    QTest::keyClick(fmMain.ebEntry, Qt::Key_F12);
    ASSERT_TRUE(fmMain.lvLog->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(world.dialogs.opened.empty()) << "the revision waits for F12's turn";

    world.sequencer.finish();
    EXPECT_EQ(world.dialogs.opened, Strings{"ReviseQso:K1ABC BOB 12"});
    EXPECT_EQ(fmMain.lvLog->rowCount(), 1);
}

TEST_F(MainWindow, stopAndPauseActAtTheClickWhileTheF1ButtonPolls)
{
    show();
    for (QPushButton* button : {fmMain.bnPause, fmMain.bnStop}) {
        world.sequencer.holding = false;
        fmMain.bnStart->click();
        world.sequencer.holding = true;
        fmMain.bnCallCQ->click();
        ASSERT_TRUE(world.sequencer.busy());
        button->click();
        EXPECT_FALSE(fmMain.tmSession->isActive()) << button->text().toStdString();
        EXPECT_FALSE(fmMain.gbEntry->isEnabled());
        EXPECT_FALSE(world.sequencer.busy()) << "the polls are dropped";
        if (button == fmMain.bnPause)
            fmMain.bnStop->click();
    }
}

} // namespace
} // namespace zpt
