#include <functional>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/TextFile.h"
#include "fakes/TempFolder.h"
#include "settings/ui/SetupUser.h"

namespace zpt {
namespace {

struct SetupUserWindow : ::testing::Test {
    test::TempFolder folder;
    TfmSetupUser window;

    template <typename T>
    T* control(const char* name) { return window.findChild<T*>(name); }
    std::string exchange() { return control<QLineEdit>("ebExchangeMsg")->text().toStdString(); }
};

TEST_F(SetupUserWindow, clubTestTypesTheExchangeFromNameAndNumber)
{
    window.prepare(folder.file("UserRestart.rst"), Contest::VexilZpt);
    EXPECT_EQ(window.windowTitle(), "Setting Up User Information");
    EXPECT_EQ(control<QLabel>("lblReqName")->text(), "Request Name");
    QTest::keyClicks(control<QLineEdit>("ebUserName"), "JOHN");
    EXPECT_EQ(exchange(), "JOHN ");
    QTest::keyClicks(control<QLineEdit>("ebUserNumber"), "1234");
    EXPECT_EQ(exchange(), "JOHN 1234");
}

TEST_F(SetupUserWindow, arrlTakesTheExchangeFromTheChosenStateAndApplyStoresIt)
{
    window.prepare(folder.file("UserRestart.rst"), Contest::ArrlDxCw);
    EXPECT_EQ(control<QLabel>("lblReqName")->text(), "Request RST");
    EXPECT_EQ(control<QLabel>("lblReqNum")->text(), "Request Power");
    QTest::keyClicks(control<QLineEdit>("ebUserName"), "JOHN");
    EXPECT_EQ(exchange(), "");
    auto* states = control<QComboBox>("cbUserStateProvince");
    ASSERT_EQ(states->count(), 65);
    states->setFocus();
    for (int i = 0; i <= states->findText("PEI"); ++i)
        QTest::keyClick(states, Qt::Key_Down);
    EXPECT_EQ(exchange(), "5NN PEI");

    QTest::keyClicks(control<QLineEdit>("ebExchangeMsg"), " typed");
    QTest::keyClicks(control<QLineEdit>("ebUserCall"), "QX0Z");
    QTest::mouseClick(control<QPushButton>("bnApply"), Qt::LeftButton);
    EXPECT_TRUE(window.form().applied());
    const std::string stored = readWholeFile(folder.file("UserRestart.rst"));
    EXPECT_NE(stored.find("USERSTATEPROVINCE=PEI\r\n"), std::string::npos);
    EXPECT_NE(stored.find("USEREXMSG=5NN PEI\r\n"), std::string::npos);
}

TEST_F(SetupUserWindow, everyTextFieldKeepsAPastedLineBreakOutOfTheStoredFile)
{
    window.prepare(folder.file("UserRestart.rst"), Contest::VexilZpt);
    const auto edits = window.findChildren<QLineEdit*>();
    ASSERT_FALSE(edits.isEmpty());
    for (QLineEdit* edit : edits) {
        edit->clear();
        QGuiApplication::clipboard()->setText("BOB\r\nUSERCALL=EVIL\t!");
        edit->paste();
        EXPECT_EQ(edit->text(), "BOB  USERCALL=EVIL !") << edit->objectName().toStdString();
    }
    QTest::mouseClick(control<QPushButton>("bnApply"), Qt::LeftButton);
    ASSERT_TRUE(window.form().applied());
    const std::string stored = readWholeFile(folder.file("UserRestart.rst"));
    EXPECT_EQ(stored.find("\nUSERCALL=EVIL"), std::string::npos) << stored;
}

TEST_F(SetupUserWindow, cancelStoresNothing)
{
    window.prepare(folder.file("UserRestart.rst"), Contest::VexilZpt);
    window.show();
    QTest::keyClicks(control<QLineEdit>("ebUserCall"), "QX0Z");
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.form().applied());
    EXPECT_FALSE(fileExists(folder.file("UserRestart.rst")));
}

TEST_F(SetupUserWindow, aFirstShowingOffersWorkingDefaultsThatFollowTheCall)
{
    window.prepare(folder.file("UserRestart.rst"), Contest::VexilZpt);
    EXPECT_EQ(control<QComboBox>("cbUserPitch")->currentText(), "600");
    EXPECT_EQ(control<QComboBox>("cbUserSToneVol")->currentText(), "50");
    EXPECT_EQ(control<QComboBox>("cbUserSpeed")->currentText(), "25");
    EXPECT_EQ(control<QLineEdit>("ebRequestName")->text(), "NAME?");
    QTest::keyClicks(control<QLineEdit>("ebUserCall"), "QX0Z");
    EXPECT_EQ(control<QLineEdit>("ebCQMsg")->text(), "CQ ZPT QX0Z");
    EXPECT_EQ(control<QLineEdit>("ebTUMsg")->text(), "TU QX0Z");

    // A text the user wrote is his: a later change of call leaves it.
    control<QLineEdit>("ebCQMsg")->setText("CQ CQ QX0Z");
    QTest::keyClick(control<QLineEdit>("ebUserCall"), Qt::Key_Backspace);
    EXPECT_EQ(control<QLineEdit>("ebCQMsg")->text(), "CQ CQ QX0Z");
    EXPECT_EQ(control<QLineEdit>("ebTUMsg")->text(), "TU QX0");
}

TEST_F(SetupUserWindow, aStoredFileKeepsItsEmptyFieldsEmpty)
{
    folder.write("UserRestart.rst", "USERCALL=QX0Z\r\nUSERPITCH=\r\nUSERCQMSG=\r\n");
    window.prepare(folder.file("UserRestart.rst"), Contest::VexilZpt);
    EXPECT_EQ(control<QComboBox>("cbUserPitch")->currentIndex(), -1);
    EXPECT_EQ(control<QLineEdit>("ebCQMsg")->text(), "");
    EXPECT_TRUE(control<QLabel>("lblMissing")->text().contains("Side Tone Pitch"));
}

TEST_F(SetupUserWindow, namesEveryMissingFieldBeforeApplyAndStoresNothingUntilFilled)
{
    struct Case {
        Contest contest;
        const char* missingAtFirst;
        std::function<void(SetupUserWindow&)> fill;
    };
    const Case cases[] = {
        {Contest::VexilZpt, "ERROR: Fill in before Apply: User Call Sign, User Name, User Number.",
         [](SetupUserWindow& t) {
             QTest::keyClicks(t.control<QLineEdit>("ebUserName"), "JOHN");
             QTest::keyClicks(t.control<QLineEdit>("ebUserNumber"), "1234");
         }},
        {Contest::ArrlDxCw, "ERROR: Fill in before Apply: User Call Sign, State/Province.",
         [](SetupUserWindow& t) { t.control<QComboBox>("cbUserStateProvince")->setCurrentIndex(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missingAtFirst);
        test::TempFolder here;
        window.prepare(here.file("UserRestart.rst"), c.contest);
        window.show();
        auto* missing = control<QLabel>("lblMissing");
        EXPECT_EQ(missing->text().toStdString(), c.missingAtFirst);
        QTest::mouseClick(control<QPushButton>("bnApply"), Qt::LeftButton);
        EXPECT_FALSE(window.form().applied());
        EXPECT_FALSE(fileExists(here.file("UserRestart.rst")));
        EXPECT_EQ(window.focusWidget(), control<QLineEdit>("ebUserCall"));

        QTest::keyClicks(control<QLineEdit>("ebUserCall"), "QX0Z");
        c.fill(*this);
        control<QLineEdit>("ebTUMsg")->clear();
        EXPECT_EQ(missing->text(), "ERROR: Fill in before Apply: TU Message.");
        QTest::keyClicks(control<QLineEdit>("ebTUMsg"), "TU");
        EXPECT_TRUE(missing->isHidden());
        QTest::mouseClick(control<QPushButton>("bnApply"), Qt::LeftButton);
        EXPECT_TRUE(window.form().applied());
        EXPECT_TRUE(fileExists(here.file("UserRestart.rst")));
        for (QLineEdit* edit : window.findChildren<QLineEdit*>())
            edit->clear();
    }
}

} // namespace
} // namespace zpt
