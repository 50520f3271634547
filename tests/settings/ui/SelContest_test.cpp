/*
 * Checks the contest selection window: prepare selects the named contest without regard to case,
 * or no item for an unknown name; Apply records the choice, and Escape leaves it unapplied.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "settings/ui/SelContest.h"

namespace zpt {
namespace {

TEST(SelectContestWindow, showsTheCurrentContestIgnoringCaseAndReturnsTheChoice)
{
    TfmSelectContest window;
    EXPECT_EQ(window.windowTitle(), "Contest Selection");
    auto* list = window.findChild<QComboBox*>("cbSelContest");
    window.prepare("arrl dx cw");
    EXPECT_EQ(list->currentText(), "ARRL DX CW");
    window.prepare("Some other test");
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(window.chosenName(), "");

    window.prepare("ARRL DX CW");
    // Index 0 holds Vexil ZPT, so applying it makes that the chosen name.
    list->setCurrentIndex(0);
    QTest::mouseClick(window.findChild<QPushButton*>("bnApply"), Qt::LeftButton);
    EXPECT_TRUE(window.applied());
    EXPECT_EQ(window.chosenName(), "Vexil ZPT");

    window.prepare("ARRL DX CW");
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.applied());
}

} // namespace
} // namespace zpt
