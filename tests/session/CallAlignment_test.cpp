/*
 * Checks alignCalls, which sets a typed call against the sent one and yields each Miscopy that
 * miscopyText words as copied as, missing or added. It also checks countMiscopies, which tallies
 * those texts over many pairs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/CallAlignment.h"
#include "session/PracticeStatistics.h"

namespace zpt {
namespace {

struct AlignmentCase {
    const char* typed;
    const char* sent;
    std::vector<std::string> differences;
};

TEST(CallAlignment, namesEachDifferenceBetweenTypedAndSentCalls)
{
    // Letter case is ignored; an empty side makes the whole other call one missing or added run,
    // and two swapped letters give two substitutions.
    const std::vector<AlignmentCase> cases = {
        {"K1ABC", "K1ABC", {}},
        {"k1abc", "K1ABC", {}},
        {"K1ABS", "K1ABH", {"H copied as S"}},
        {"DL1BBC", "DL16BC", {"6 copied as B"}},
        {"K1ABC", "K1ABC/P", {"/P missing"}},
        {"K1AB", "K1ABC", {"C missing"}},
        {"1ABC", "K1ABC", {"K missing"}},
        {"K1ABCE", "K1ABC", {"E added"}},
        {"K1ABC/QRP", "K1ABC", {"/QRP added"}},
        {"SM5HS", "SM5HH", {"H copied as S"}},
        {"W1XYZ", "K1ABC", {"K copied as W", "A copied as X", "B copied as Y", "C copied as Z"}},
        {"K1ASC", "K1ABH", {"B copied as S", "H copied as C"}},
        {"", "K1ABC", {"K1ABC missing"}},
        {"K1ABC", "", {"K1ABC added"}},
        {"G4ABC", "GW4ABC", {"W missing"}},
        {"K1ACB", "K1ABC", {"B copied as C", "C copied as B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " for " + c.sent);
        std::vector<std::string> texts;
        for (const Miscopy& m : alignCalls(c.typed, c.sent))
            texts.push_back(miscopyText(m));
        EXPECT_EQ(texts, c.differences);
    }
}

TEST(CallAlignment, countsTheMostFrequentMiscopiesFirst)
{
    // H copied as S occurs in three pairs and every other difference once, so with the limit 2 the
    // first entry counts 3 and the second 1.
    const auto misses = countMiscopies({{"K1ABS", "K1ABH"}, {"SM5HS", "SM5HH"}, {"K1ABC", "K1ABC/P"},
                                        {"DL1BBC", "DL16BC"}, {"W1AS", "W1AH"}},
                                       2);
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_EQ(misses[0].text, "H copied as S");
    EXPECT_EQ(misses[0].count, 3);
    EXPECT_EQ(misses[1].count, 1);
}

} // namespace
} // namespace zpt
