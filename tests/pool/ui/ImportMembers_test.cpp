/*
 * Drives the TfmImportMembers dialog through its named child controls, with fake prompts and a
 * scripted random source in place of the user and chance. The fixture points the settings and
 * power-list files of each ImportSetup into a temporary folder. Most tests call prepare before
 * reading or clicking, since prepare loads stored choices and resets the outcome. Results are read
 * from the controls, the prompts raised, the dialog's result and import().outcome().
 */
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "pool/ui/ImportMembers.h"

namespace zpt {
namespace {

// Members are built in declaration order, so prompts and random must stay above window, which is
// constructed from them.
struct ImportMembersWindow : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    test::ScriptedRandom random{11};
    TfmImportMembers window{prompts, random};

    // findChild gives nullptr when no child has that name, so a renamed control fails the test as
    // a crash, not as a failed expectation.
    template <typename T>
    T* control(const char* name) { return window.findChild<T*>(name); }

    ImportSetup setup(Contest contest = Contest::VexilZpt)
    {
        ImportSetup s;
        s.contest = contest;
        s.instructions = importInstruction(contest);
        s.settingsPath = folder.file("ImportMembersRestart.rst");
        s.powerListPath = folder.file("ARRL-DX-Powers.txt");
        return s;
    }
    // Text that is not in the list makes findText return -1, which leaves the box with nothing
    // chosen.
    void choose(const char* list, const char* item)
    {
        auto* box = control<QComboBox>(list);
        box->setCurrentIndex(box->findText(item));
    }
};

TEST_F(ImportMembersWindow, startsWithTheWidestSpeedsAndNothingElseChosen)
{
    window.prepare(setup());
    EXPECT_EQ(window.windowTitle(), "Importing Member Information");
    EXPECT_EQ(control<QComboBox>("cbMinSpeed")->currentText(), "10");
    EXPECT_EQ(control<QComboBox>("cbMaxSpeed")->currentText(), "40");
    // Index -1 means nothing is chosen; unlike the two speed lists, these four start empty.
    for (const char* list : {"cbNumCallers", "cbPitchLimit", "cbMinVolume", "cbMaxVolume"})
        EXPECT_EQ(control<QComboBox>(list)->currentIndex(), -1) << list;
    EXPECT_FALSE(control<QPushButton>("bnApply")->isEnabled());
    EXPECT_EQ(control<QPlainTextEdit>("moInstruct")->toPlainText().toStdString(), importInstruction(Contest::VexilZpt));
}

TEST_F(ImportMembersWindow, importShowsThePoolAndUseAsCallersHandsItOver)
{
    folder.write("members.csv", "Call,Name,Number\r\nK1ZQX,ALICE,1234\r\nK2ZQX,BOB,99\r\n");
    window.prepare(setup());
    QTest::keyClicks(control<QLineEdit>("ebSource"), QString::fromStdString(folder.file("members.csv")));
    QTest::keyClicks(control<QLineEdit>("ebDest"), QString::fromStdString(folder.file("pool.txt")));
    choose("cbNumCallers", "10");
    choose("cbPitchLimit", "50");
    choose("cbMinVolume", "50");
    choose("cbMaxVolume", "100");
    QTest::mouseClick(control<QPushButton>("bnProcess"), Qt::LeftButton);

    EXPECT_EQ(control<QPlainTextEdit>("moResults")->toPlainText().split('\n').size(), 2);
    ASSERT_TRUE(control<QPushButton>("bnApply")->isEnabled());
    QTest::mouseClick(control<QPushButton>("bnApply"), Qt::LeftButton);
    // Apply accepts the dialog and stores the choices in the settings file.
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const auto outcome = window.import().outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->poolPath, folder.file("pool.txt"));
    EXPECT_EQ(outcome->drawCount, 10);
    EXPECT_TRUE(fileExists(folder.file("ImportMembersRestart.rst")));

    // The next showing brings the stored choices back, "Use as Callers" off again.
    choose("cbPitchLimit", "200");
    // prepare reloads the stored choices, so the 200 picked after Apply gives way to the stored
    // 50; it also clears the outcome.
    window.prepare(setup());
    EXPECT_EQ(control<QComboBox>("cbPitchLimit")->currentText(), "50");
    EXPECT_FALSE(control<QPushButton>("bnApply")->isEnabled());
    EXPECT_FALSE(window.import().outcome());
}

// Runs without prepare, on both path fields: the CR and the LF each become one blank, so the two
// pasted lines join with two spaces.
TEST_F(ImportMembersWindow, pathFieldsTakeAPastedLineBreakAsABlank)
{
    for (const char* name : {"ebSource", "ebDest"}) {
        auto* edit = control<QLineEdit>(name);
        edit->clear();
        QGuiApplication::clipboard()->setText("/tmp/a.csv\r\nSAVE_IMPORT_TO=/etc/x");
        edit->paste();
        EXPECT_EQ(edit->text(), "/tmp/a.csv  SAVE_IMPORT_TO=/etc/x") << name;
    }
}

TEST_F(ImportMembersWindow, escapeClosesWithoutTakingAnything)
{
    window.prepare(setup());
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    // No settings file is written when the dialog closes by Escape.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.import().outcome());
    EXPECT_FALSE(fileExists(folder.file("ImportMembersRestart.rst")));
}

TEST_F(ImportMembersWindow, namesEveryMissingChoiceAtOnceAndPointsToTheSampleList)
{
    ImportSetup s = setup();
    s.sourceFolder = "/opt/zpt";
    window.prepare(s);
    EXPECT_TRUE(control<QLabel>("lblSamples")->text().contains("Sample-Vexil-Members.csv in /opt/zpt"));
    QTest::mouseClick(control<QPushButton>("bnProcess"), Qt::LeftButton);
    // All six missing choices are named in one prompt, not in one prompt each.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "ERROR: Choose before Import: Source, Save To, Pool Size, Bandwidth, Volume Min, "
                                     "Volume Max. Nothing was imported.");
    EXPECT_FALSE(control<QPushButton>("bnApply")->isEnabled());

    s.contest = Contest::ArrlDxCw;
    window.prepare(s);
    EXPECT_TRUE(control<QLabel>("lblSamples")->text().contains("Sample-SuperCheckPartial.scp"));
}

TEST_F(ImportMembersWindow, anEmptySaveToIsGivenTheCallerPoolFile)
{
    ImportSetup s = setup();
    s.poolPath = folder.file("CallersSourceData.txt");
    window.prepare(s);
    EXPECT_EQ(control<QLineEdit>("ebDest")->text().toStdString(), folder.file("CallersSourceData.txt"));

    // A stored destination is the user's and stays.
    folder.write("ImportMembersRestart.rst", "SAVE_IMPORT_TO=" + folder.file("mine.txt") + "\r\n");
    // Cleared so that the value seen after prepare can only come from the stored line.
    control<QLineEdit>("ebDest")->clear();
    window.prepare(s);
    EXPECT_EQ(control<QLineEdit>("ebDest")->text().toStdString(), folder.file("mine.txt"));
}

} // namespace
} // namespace zpt
