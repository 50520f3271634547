/*
 * Drives the modal revise-QSO window with Qt test key and mouse clicks. revise blocks until the
 * user applies or cancels, so each test queues its keys beforehand and they run inside the
 * window's event loop. Enter, Return and Apply return the revised field's text, while Escape and
 * Cancel return nothing. The field keeps its text for the next revision, selected, so new typing
 * replaces it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "session/ui/ReviseQso.h"

namespace zpt {
namespace {

struct ReviseQsoWindow : ::testing::Test {
    TfmReviseQso fmReviseQso;
    // Child widgets are looked up once by object name; findChild gives null if a name is absent.
    QLineEdit* ebOriginal = fmReviseQso.findChild<QLineEdit*>("ebOriginal");
    QLineEdit* ebRevised = fmReviseQso.findChild<QLineEdit*>("ebRevised");

    // Runs the window modally; the user's keys arrive once it is open.
    std::optional<std::string> reviseWith(const std::string& original, std::function<void()> user)
    {
        // A zero-delay single shot runs only once the event loop turns, which happens inside
        // revise. Sent directly, the keys would arrive before the window was open.
        QTimer::singleShot(0, &fmReviseQso, user);
        return fmReviseQso.revise(original);
    }
};

TEST_F(ReviseQsoWindow, enterAppliesWhatWasTyped)
{
    const auto revised = reviseWith("K1ABC BOB 123", [this] {
        EXPECT_EQ(ebOriginal->text(), "K1ABC BOB 123");
        EXPECT_TRUE(ebOriginal->isReadOnly());
        QTest::keyClicks(ebRevised, "jim");
        QTest::keyClick(ebRevised, Qt::Key_Return);
    });
    EXPECT_EQ(revised, "jim");
    // Applying also hides the window.
    EXPECT_FALSE(fmReviseQso.isVisible());
}

TEST_F(ReviseQsoWindow, escapeCancels)
{
    const auto revised = reviseWith("K1ABC BOB 123", [this] {
        QTest::keyClicks(ebRevised, "JIM");
        QTest::keyClick(ebRevised, Qt::Key_Escape);
    });
    EXPECT_FALSE(revised);
}

TEST_F(ReviseQsoWindow, applyAndCancelButtonsDoWhatEnterAndEscapeDo)
{
    auto* bnApply = fmReviseQso.findChild<QPushButton*>("bnApply");
    auto* bnCancel = fmReviseQso.findChild<QPushButton*>("bnCancel");
    EXPECT_EQ(reviseWith("A", [&] {
                  QTest::keyClicks(ebRevised, "W1XYZ");
                  QTest::mouseClick(bnApply, Qt::LeftButton);
              }),
              "W1XYZ");
    EXPECT_FALSE(reviseWith("A", [&] { QTest::mouseClick(bnCancel, Qt::LeftButton); }));
}

TEST_F(ReviseQsoWindow, revisedFieldKeepsItsTextForTheNextRevision)
{
    reviseWith("K1ABC BOB 123", [this] {
        QTest::keyClicks(ebRevised, "JIM");
        // The keypad Enter applies just as Return does.
        QTest::keyClick(ebRevised, Qt::Key_Enter);
    });
    const auto again = reviseWith("K1ABC JIM 123", [this] {
        EXPECT_EQ(ebRevised->text(), "JIM");
        EXPECT_EQ(ebOriginal->text(), "K1ABC JIM 123");
        QTest::keyClick(ebRevised, Qt::Key_Return);
    });
    EXPECT_EQ(again, "JIM");
}

TEST_F(ReviseQsoWindow, typingInASecondRevisionReplacesTheKeptText)
{
    reviseWith("K1ABC BOB 123", [this] {
        QTest::keyClicks(ebRevised, "JIM");
        QTest::keyClick(ebRevised, Qt::Key_Return);
    });
    const auto second = reviseWith("K1ABC JIM 123", [this] {
        // The kept text opens selected, so typing replaces it.
        EXPECT_EQ(ebRevised->selectedText(), "JIM");
        QTest::keyClicks(ebRevised, "W1XYZ");
        QTest::keyClick(ebRevised, Qt::Key_Return);
    });
    EXPECT_EQ(second, "W1XYZ") << "not JIMW1XYZ, which would pass for a call";
}

} // namespace
} // namespace zpt
