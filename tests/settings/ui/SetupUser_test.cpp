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

} // namespace
} // namespace zpt
