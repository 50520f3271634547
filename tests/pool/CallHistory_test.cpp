/*
 * Tests how raw call sources become caller pool lines for shipped contest definitions.
 * readCallSource classifies a source by its shape as call history, member list or super check
 * partial, and splits call history rows by the column line. composeContestPool maps those rows
 * onto a contest's exchange, drawing what the source lacks from a seeded MersenneRandom and
 * summing up skips in a message. Every resulting line is read back with pool::readPoolLine, so the
 * checks see what a caller would send. All tests share one contest folder parse through the
 * shipped helper.
 */
#include <gtest/gtest.h>

#include "contest/ContestDefinition.h"
#include "core/Random.h"
#include "pool/CallHistory.h"
#include "pool/MemberImport.h"
#include "pool/PoolFile.h"

namespace zpt {
namespace {

// Shaped like the call history files contest sponsors publish: comment lines,
// the column line, a column the contest does not need, empty columns, a line
// that ends early and a silent key.
const std::vector<std::string> cwtHistory{
    "# CWT call history for contest loggers",
    "# Updated 2026-12-01, 6 stations",
    "!!Order!!,Call,Name,Exch1,UserText,",
    "AA1K,JOHN,1234,member since 2014,",
    "K1ABC,Bob,MA,,",
    "W2XYZ,,567,no name given,",
    "DL1ABC,HANS,DL,",
    "N5XX,SAM",
    "W6OLD,ED,99,(SK),",
    "",
};

// Returns a contest from the shipped data folder by exact name. The folder is parsed once, on the
// first call, and later tests reuse it. An unknown name throws logic_error, so a renamed
// definition fails the test instead of returning a bad reference.
const contest::ContestDefinition& shipped(const std::string& name)
{
    static const auto loaded = contest::loadContestFolder(ZPT_SOURCE_DIR "/data/Contests");
    for (const auto& c : loaded.contests)
        if (c.name == name)
            return c;
    throw std::logic_error("no shipped contest " + name);
}

// Draw ranges shared by every import here; the pitch checks below expect offsets within plus or
// minus the first value, 50.
const DrawRanges ranges{50, 20, 30, 60, 90};

TEST(CallHistory, theColumnLineNamesTheColumnsAndCommentsAreSkipped)
{
    const CallSource source = readCallSource(cwtHistory);
    EXPECT_EQ(source.kind, CallSource::Kind::CallHistory);
    // The leading order marker is not a column, column names come back upper-cased, and the
    // trailing comma adds an empty last column.
    EXPECT_EQ(source.columns, (std::vector<std::string>{"CALL", "NAME", "EXCH1", "USERTEXT", ""}));
    // Six station lines minus the (SK) one leave five rows; the line that ends early is still a
    // row.
    ASSERT_EQ(source.rows.size(), 5u); // the silent key is left out
    // Values keep their case even though column names are upper-cased, and missing trailing cells
    // come back as empty strings.
    EXPECT_EQ(source.rows[1], (std::vector<std::string>{"K1ABC", "Bob", "MA", "", ""}));

    // Without a column line, commas make a member list, while one call per line (comments aside)
    // makes a super check partial file.
    EXPECT_EQ(readCallSource({"K1ABC,BOB,123"}).kind, CallSource::Kind::MemberList);
    EXPECT_EQ(readCallSource({"# notes", "K1ABC", "W2XYZ"}).kind, CallSource::Kind::SuperCheckPartial);
}

TEST(CallHistory, aCwtImportTakesTheColumnsAndCountsTheLinesLackingThem)
{
    MersenneRandom random(7);
    const ContestPool pool = composeContestPool(shipped("CWT"), cwtHistory, ranges, random);
    // W2XYZ has no Name and N5XX no Exch1, so three of the five rows become callers and two count
    // as skipped, as the message states.
    ASSERT_EQ(pool.lines.size(), 3u);
    EXPECT_EQ(pool.skipped, 2);
    EXPECT_EQ(pool.message, "3 callers for CWT. 2 station lines were skipped: they lack Name, Exch1.");

    // Name goes to exchange1 upper-cased, Exch1 to exchange2, and UserText is dropped.
    const struct {
        const char* call;
        const char* exchange1;
        const char* exchange2;
    } expected[] = {{"AA1K", "JOHN", "1234"}, {"K1ABC", "BOB", "MA"}, {"DL1ABC", "HANS", "DL"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto caller = pool::readPoolLine(pool.lines[i]);
        ASSERT_TRUE(caller) << pool.lines[i];
        EXPECT_EQ(caller->call, expected[i].call);
        EXPECT_EQ(caller->exchange1, expected[i].exchange1);
        EXPECT_EQ(caller->exchange2, expected[i].exchange2);
        EXPECT_GE(caller->pitchOffset, -50);
        EXPECT_LE(caller->pitchOffset, 50);
    }
}

TEST(CallHistory, fieldsASourceCannotGiveAreDrawnAndTheImportSaysSo)
{
    MersenneRandom random(11);
    const std::vector<std::string> scp{"# super check partial", "K1ABC", "DL1ABC", "JA1XYZ"};

    const ContestPool sweepstakes = composeContestPool(shipped("ARRL Sweepstakes CW"), scp, ranges, random);
    ASSERT_EQ(sweepstakes.lines.size(), 3u);
    // A super check partial file gives only calls, so every other Sweepstakes field is drawn and
    // listed in the message.
    EXPECT_NE(sweepstakes.message.find("The source gives no serial, prec, check, section, so plausible values were drawn"),
              std::string::npos)
        << sweepstakes.message;
    const auto caller = pool::readPoolLine(sweepstakes.lines[0]);
    ASSERT_TRUE(caller);
    // Serial and precedence in the first text, the call, check and section in the second.
    EXPECT_EQ(std::count(caller->exchange1.begin(), caller->exchange1.end(), ' '), 1) << caller->exchange1;
    EXPECT_EQ(caller->exchange2.rfind("K1ABC ", 0), 0u) << caller->exchange2;

    // Outside North America a NAQP caller sends its name only; the line keeps its pieces.
    const ContestPool naqp = composeContestPool(shipped("NAQP CW"), scp, ranges, random);
    ASSERT_EQ(naqp.lines.size(), 3u);
    const auto dx = pool::readPoolLine(naqp.lines[1]);
    ASSERT_TRUE(dx) << naqp.lines[1];
    EXPECT_EQ(dx->call, "DL1ABC");
    // A single blank stands in for the missing second text, because an empty field would collapse
    // the line to seven pieces and readPoolLine would refuse it.
    EXPECT_EQ(dx->exchange2, " ");
    const auto american = pool::readPoolLine(naqp.lines[0]);
    ASSERT_TRUE(american);
    // A North American caller gets a two-character second exchange text.
    EXPECT_EQ(american->exchange2.size(), 2u) << american->exchange2;
}

TEST(CallHistory, wpxSerialsFitOneMomentOfTheContest)
{
    // Builds 200 distinct calls from i%10, i%26 and i/26; for example i = 27 gives "K7ABB".
    std::vector<std::string> calls;
    for (int i = 0; i < 200; ++i)
        calls.push_back("K" + std::to_string(i % 10) + "A" + std::string(1, static_cast<char>('A' + i % 26)) +
                        std::string(1, static_cast<char>('A' + i / 26)));
    MersenneRandom random(3);
    const ContestPool pool = composeContestPool(shipped("CQ WPX CW"), calls, ranges, random);
    ASSERT_EQ(pool.lines.size(), 200u);
    int cut = 0;
    // Starts above any serial the test expects, so the first line sets the minimum.
    std::int64_t lowest = 1 << 30;
    std::int64_t highest = 0;
    for (const auto& line : pool.lines) {
        const auto caller = pool::readPoolLine(line);
        ASSERT_TRUE(caller) << line;
        EXPECT_EQ(caller->exchange1, "5NN");
        // A cut number uses T for 0 and N for 9; each line holding either counts once.
        cut += caller->exchange2.find_first_of("TN") != std::string::npos ? 1 : 0;
        std::string digits = caller->exchange2;
        for (char& c : digits)
            c = c == 'T' ? '0' : c == 'N' ? '9' : c;
        lowest = std::min<std::int64_t>(lowest, std::stoll(digits));
        highest = std::max<std::int64_t>(highest, std::stoll(digits));
    }
    // The callers' rates run from 15 to 120 an hour, all at the same moment: the
    // fastest are well ahead of the slowest, and some numbers come cut.
    EXPECT_GE(lowest, 1);
    // Different rates at one moment should spread the serials; the highest must exceed three times
    // the lowest.
    EXPECT_GT(highest, lowest * 3);
    EXPECT_GT(cut, 0);
}

} // namespace
} // namespace zpt
