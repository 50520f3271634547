#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "pool/ui/ImportMembers.h"
#include "settings/ui/ConfigSession.h"
#include "settings/ui/SelContest.h"
#include "settings/ui/SetupUser.h"
#include "softkeyer/ui/BandConditions.h"

namespace zpt {
namespace {

// Presses a key where the keyboard is in the open window: its focused field.
void press(QDialog& window, Qt::Key key)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}

// Each window opened the way the program opens it, modally; `act` runs while it
// is open. True when the window's obvious action took place.
struct WindowCase {
    const char* name;
    std::function<bool(test::TempFolder&, const std::function<void(QDialog&)>& act)> run;
};

template <typename Window>
void whileOpen(Window& window, const std::function<void(QDialog&)>& act)
{
    QTimer::singleShot(0, &window, [&window, act] { act(window); });
}

const WindowCase windows[] = {
    {"Contest Selection",
     [](test::TempFolder&, const std::function<void(QDialog&)>& act) {
         TfmSelectContest window;
         whileOpen(window, act);
         return window.showFor("Vexil ZPT").has_value();
     }},
    {"Configuring the Session",
     [](test::TempFolder& folder, const std::function<void(QDialog&)>& act) {
         test::FakePrompts prompts;
         TfmConfigSession window(prompts);
         folder.write("ConfigRestart.rst", "SESSION_DURATION=10\r\nOPEN_ENDED=NO\r\n");
         whileOpen(window, act);
         return window
             .execute(SessionConfigRequest{folder.file("ConfigRestart.rst"), false, false, Contest::VexilZpt, folder.file("PileupRestart.rst")})
             .has_value();
     }},
    {"Setting Up User Information",
     [](test::TempFolder& folder, const std::function<void(QDialog&)>& act) {
         TfmSetupUser window;
         folder.write("UserRestart.rst", "USERCALL=QX0Z\r\nUSERNAME=JOHN\r\nUSERNUMBER=12\r\nUSERPITCH=600\r\n"
                                         "USERSTONEVOL=50\r\nUSERSPEED=25\r\nUSERCQMSG=CQ\r\nUSERTUMSG=TU\r\n");
         whileOpen(window, act);
         return window.showFor(folder.file("UserRestart.rst"), Contest::VexilZpt);
     }},
    {"Band Conditions",
     [](test::TempFolder&, const std::function<void(QDialog&)>& act) {
         TfmBandConditions window;
         whileOpen(window, act);
         return window.showFor(softkeyer::BandConditions{}).has_value();
     }},
};

TEST(DialogKeys, enterInAFieldTakesTheWindowsObviousAction)
{
    for (const WindowCase& w : windows) {
        SCOPED_TRACE(w.name);
        test::TempFolder folder;
        EXPECT_TRUE(w.run(folder, [](QDialog& window) { press(window, Qt::Key_Return); }));
    }
}

TEST(DialogKeys, escapeAndEnterOnAFocusedCancelButtonCancel)
{
    for (const WindowCase& w : windows) {
        SCOPED_TRACE(w.name);
        test::TempFolder folder;
        EXPECT_FALSE(w.run(folder, [](QDialog& window) { press(window, Qt::Key_Escape); }));
        EXPECT_FALSE(w.run(folder, [](QDialog& window) {
            auto* cancel = window.findChild<QPushButton*>("bnCancel");
            ASSERT_NE(cancel, nullptr);
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Return);
        }));
    }
}

// The import's obvious action moves on: Enter imports, then takes the result into use.
TEST(DialogKeys, enterInTheImportWindowImportsThenUsesTheCallers)
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    test::ScriptedRandom random;
    folder.write("members.csv", "K1ZQX,ALICE,1234\r\nW2QQ,BOB,77\r\n");
    folder.write("ImportMembersRestart.rst",
                 "MEMBERS_SOURCE=" + folder.file("members.csv") + "\r\nNUM_CALLERS=10\r\nCALLERS_PITCH_LIMIT=50\r\n"
                 "CALLERS_MIN_SPEED=20\r\nCALLERS_MAX_SPEED=30\r\nCALLERS_MIN_VOLUME=50\r\nCALLERS_MAX_VOLUME=60\r\n");
    ImportSetup setup;
    setup.settingsPath = folder.file("ImportMembersRestart.rst");
    setup.poolPath = folder.file("CallersSourceData.txt");
    setup.sourceFolder = setup.destinationFolder = folder.path();

    TfmImportMembers window(prompts, random);
    int resultsAfterFirstEnter = -1;
    QTimer::singleShot(0, &window, [&] {
        press(window, Qt::Key_Return);
        resultsAfterFirstEnter = window.findChild<QPlainTextEdit*>("moResults")->blockCount();
        EXPECT_TRUE(window.isVisible());
        press(window, Qt::Key_Return);
    });
    const auto outcome = window.showFor(setup);
    EXPECT_EQ(resultsAfterFirstEnter, 2);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->poolPath, folder.file("CallersSourceData.txt")) << "the proposed Save To";
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front().text;
}

} // namespace
} // namespace zpt
