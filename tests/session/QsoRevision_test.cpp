/*
 * Checks how a logged QSO's received fields are revised. selectLastQso picks the last row, or
 * tells the user the log is empty. receivedItems shows the received cells trimmed and joined by
 * single spaces. applyRevision sorts each word of the typed text into call, name or number by its
 * form and the contest's rules, and replaces only the cells it recognised. reviseQso joins these
 * through a dialogs fake: it offers the current items, and a cancel leaves the row untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Utility.h"
#include "fakes/FakeSeams.h"
#include "session/QsoRevision.h"

namespace zpt {
namespace {

// A row as judging stores it: received cells padded to their widths.
LoggedQsoRow loggedRow(const std::string& call, const std::string& name, const std::string& number)
{
    // The sent fields and the date are fixed so the apply tests can check that a revision never
    // touches them.
    LoggedQsoRow row;
    row.date = "2026-12-15";
    row.utc = "1406";
    row.sentCall = "QX0Z";
    row.sentName = "ZED";
    row.sentNumber = "1";
    // Received cells are padded as judging stores them, so an unchanged cell still compares equal
    // to its padded original.
    row.rcvdCall = padToWidth(call, width::call);
    row.rcvdName = padToWidth(name, width::name);
    row.rcvdNumber = padToWidth(number, width::number);
    return row;
}

TEST(QsoRevisionSelect, emptyListTellsTheUserAndSelectsNothing)
{
    test::FakePrompts prompts;
    // With zero rows nothing is selected, and exactly one message prompt explains why.
    EXPECT_FALSE(selectLastQso(0, prompts));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, "message");
    EXPECT_EQ(prompts.asked[0].text, "The log is empty -- nothing to edit");
}

TEST(QsoRevisionSelect, selectsTheLastRow)
{
    test::FakePrompts prompts;
    // Three rows give index 2, the last one, without any prompt.
    EXPECT_EQ(selectLastQso(3, prompts), 2u);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST(QsoRevisionItems, receivedItemsAreTrimmedAndJoinedBySingleBlanks)
{
    EXPECT_EQ(receivedItems(loggedRow("K1ABC", "BOB", "123")), "K1ABC BOB 123");
    LoggedQsoRow row;
    // Outer tabs, spaces and CR are trimmed, while the space inside " 1 2 " stays.
    row.rcvdCall = "\t K1ABC \r";
    row.rcvdName = "BOB";
    row.rcvdNumber = " 1 2 ";
    EXPECT_EQ(receivedItems(row), "K1ABC BOB 1 2");
}

TEST(QsoRevisionApply, replacesOnlyTheCellsFoundInTheRevisedText)
{
    struct Case {
        Contest contest;
        const char* typed;
        const char* call;
        const char* name;
        const char* number;
    };
    // A word too long for a call that also holds a digit fits no field and changes nothing. A name
    // is cut to twelve letters and a number to five digits. For ArrlDxCw the name cell holds the
    // report: "599" or "5nn" go there, "JIM" is refused, and a power such as 1000 goes to the
    // number.
    const Case cases[] = {
        {Contest::VexilZpt, "JIM", "K1ABC", "JIM", "123"},                   // one field
        {Contest::VexilZpt, "k1abc", "k1abc", "BOB", "123"},                 // lower case stays
        {Contest::VexilZpt, "W1XYZ JIM 124", "W1XYZ", "JIM", "124"},         // all three
        {Contest::VexilZpt, "124 JIM W1XYZ", "W1XYZ", "JIM", "124"},         // any order
        {Contest::VexilZpt, "K1ABCDEFGHIJKLM", "K1ABC", "BOB", "123"},       // too long for a call
        {Contest::VexilZpt, "599", "K1ABC", "BOB", "599"},                    // club: 599 is a number
        {Contest::VexilZpt, "1234567", "K1ABC", "BOB", "12345"},              // cut to five digits
        {Contest::VexilZpt, "MAXIMILIANOVICH", "K1ABC", "MAXIMILIANOV", "123"}, // cut to twelve letters
        {Contest::VexilZpt, "", "K1ABC", "BOB", "123"},                       // nothing
        {Contest::VexilZpt, "  ?? 1a2 ", "K1ABC", "BOB", "123"},              // nothing recognisable
        {Contest::ArrlDxCw, "599", "K1ABC", "599", "123"},                    // the report only
        {Contest::ArrlDxCw, "5nn", "K1ABC", "5nn", "123"},
        {Contest::ArrlDxCw, "JIM", "K1ABC", "BOB", "123"},                    // a name is no report
        {Contest::ArrlDxCw, "599 100", "K1ABC", "599", "100"},                // report and power
        {Contest::ArrlDxCw, "100 599", "K1ABC", "599", "100"},
        {Contest::ArrlDxCw, "1000", "K1ABC", "BOB", "1000"},                  // the power only
    };
    for (const auto& c : cases) {
        LoggedQsoRow row = loggedRow("K1ABC", "BOB", "123");
        const LoggedQsoRow before = row;
        applyRevision(row, c.typed, c.contest);
        // An expected value equal to the original stands for "unchanged", so it is compared with
        // the padded original. Any replaced cell must hold exactly the typed or cut text,
        // unpadded.
        const bool callKept = std::string(c.call) == "K1ABC";
        EXPECT_EQ(row.rcvdCall, callKept ? before.rcvdCall : c.call) << c.typed;
        EXPECT_EQ(row.rcvdName, std::string(c.name) == "BOB" ? before.rcvdName : c.name) << c.typed;
        EXPECT_EQ(row.rcvdNumber, std::string(c.number) == "123" ? before.rcvdNumber : c.number) << c.typed;
        EXPECT_EQ(row.sentCall, before.sentCall);
        EXPECT_EQ(row.date, before.date);
    }
}

TEST(QsoRevisionRevise, cancelLeavesTheRowAsItWas)
{
    test::FakeDialogs dialogs;
    LoggedQsoRow row = loggedRow("K1ABC", "BOB", "123");
    const LoggedQsoRow before = row;
    // No answer is queued, so the revise dialog counts as cancelled and reviseQso returns false.
    EXPECT_FALSE(reviseQso(row, Contest::VexilZpt, dialogs));
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"ReviseQso:K1ABC BOB 123"}));
    EXPECT_EQ(row.rcvdCall, before.rcvdCall);
    EXPECT_EQ(row.rcvdName, before.rcvdName);
    EXPECT_EQ(row.rcvdNumber, before.rcvdNumber);
}

TEST(QsoRevisionRevise, secondRevisionStartsFromTheFirstOne)
{
    test::FakeDialogs dialogs;
    // The queued answers are used in order, one per dialog.
    dialogs.reviseResults = {std::string("JIM"), std::string("w1xyz")};
    LoggedQsoRow row = loggedRow("K1ABC", "BOB", "123");
    EXPECT_TRUE(reviseQso(row, Contest::VexilZpt, dialogs));
    EXPECT_TRUE(reviseQso(row, Contest::VexilZpt, dialogs));
    // The second dialog offers the row as the first revision left it.
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"ReviseQso:K1ABC BOB 123", "ReviseQso:K1ABC JIM 123"}));
    EXPECT_EQ(row.rcvdCall, "w1xyz");
    EXPECT_EQ(row.rcvdName, "JIM");
    EXPECT_EQ(receivedItems(row), "w1xyz JIM 123");
}

TEST(QsoRevisionRevise, appliedTextWithNothingFoundChangesNothing)
{
    test::FakeDialogs dialogs;
    // An empty answer is still an accepted revision and returns true, but no cell changes and the
    // padding stays.
    dialogs.reviseResults = {std::string("")};
    LoggedQsoRow row = loggedRow("K1ABC", "BOB", "123");
    EXPECT_TRUE(reviseQso(row, Contest::VexilZpt, dialogs));
    EXPECT_EQ(receivedItems(row), "K1ABC BOB 123");
    EXPECT_EQ(row.rcvdCall, padToWidth("K1ABC", width::call));
}

} // namespace
} // namespace zpt
