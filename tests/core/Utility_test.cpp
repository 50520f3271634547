/*
 * Checks the core text, timing and date helpers against fixed tables of inputs and expected
 * results. The field tests pin down how padToWidth and boundedCopy cut and pad, including cuts
 * through multi-byte UTF-8 sequences. The timing tests tie ditLengthMs and sendingTimeEstimate to
 * their tables. The date tests fix day zero, the patterns formatDateTime knows and a lossless
 * round trip through encodeDateTime and decodeDateTime. utcTimestamp is read through a FakeClock
 * and fileDate through files in a TempFolder, so no test depends on the real clock or the working
 * folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "core/DateTime.h"
#include "core/Utility.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"

namespace zpt {
namespace {

TEST(Fields, padToWidthAlwaysEndsInABlank)
{
    EXPECT_EQ(padToWidth("BOB", 12), "BOB          ");
    // The result is one longer than the width: twelve columns of text plus the trailing blank.
    EXPECT_EQ(padToWidth("BOB", 12).size(), 13u);
    // Fifteen letters are cut to twelve before the blank is added.
    EXPECT_EQ(padToWidth("ABCDEFGHIJKLMNO", 12), "ABCDEFGHIJKL ");
    // An empty text still yields width plus one blanks, six here.
    EXPECT_EQ(padToWidth("", 5), "      ");
}

TEST(Fields, boundedCopyKeepsAtMostN)
{
    EXPECT_EQ(boundedCopy("K1ABCDEFGHIJKL", 12), "K1ABCDEFGHIJ");
    EXPECT_EQ(boundedCopy("K1A", 12), "K1A");
    // A bound of zero keeps nothing, whatever the text.
    EXPECT_EQ(boundedCopy("K1A", 0), "");
}

TEST(Fields, aCutNeverSplitsALetter)
{
    struct Case {
        const char* text;
        std::size_t n;
        const char* kept;
    };
    // A lead byte tells how many continuation bytes follow, and boundedCopy drops a whole sequence
    // that would not fit. A lone byte that is neither a lead nor a continuation counts as a letter
    // one byte long.
    const Case cases[] = {
        {"J\xC3\xBCRGEN", 1, "J"},          // cut before the two bytes of a letter
        {"J\xC3\xBCRGEN", 2, "J"},          // would keep half of it
        {"J\xC3\xBCRGEN", 3, "J\xC3\xBC"},
        {"AB\xE2\x82\xAC", 3, "AB"},        // three-byte letter, one byte kept
        {"AB\xE2\x82\xAC", 4, "AB"},        // two of three kept
        {"AB\xE2\x82\xAC", 5, "AB\xE2\x82\xAC"},
        {"A\xF0\x9F\x93\xBB", 4, "A"},     // four-byte letter
        {"A\xF0\x9F\x93\xBB", 5, "A\xF0\x9F\x93\xBB"},
        {"\xC3\xBC", 1, ""},
        {"AB\xE9" "CD", 3, "AB\xE9"},        // a single-byte letter of another encoding stays whole
        {"AB\x80\x80\x80\x80Z", 4, "AB\x80\x80"}, // stray continuation bytes are cut where asked
    };
    for (const auto& c : cases)
        EXPECT_EQ(boundedCopy(c.text, c.n), c.kept) << c.text << " at " << c.n;
    // The cut keeps one byte, and padding then fills to two columns plus the trailing blank, three
    // bytes in all.
    EXPECT_EQ(padToWidth("J\xC3\xBCRGEN", 2), "J  ") << "padded to the width after the cut";
}

TEST(DitLength, followsTheKeyerTableAndClampsAtBothEnds)
{
    // Speeds of 20 or below all give 52 ms, and 40 or above all give 26 ms. Between them the
    // lengths follow a table in which neighbours such as 34 and 35, or 38 and 39, share a value.
    const std::pair<int, int> cases[] = {{-5, 52}, {5, 52}, {20, 52}, {21, 49}, {25, 41}, {30, 34},
                                         {34, 30}, {35, 30}, {38, 27}, {39, 27}, {40, 26}, {99, 26}};
    for (auto [wpm, ms] : cases)
        EXPECT_EQ(ditLengthMs(wpm), ms) << wpm << " wpm";
}

TEST(SendingTimeEstimate, countsBlanksMorseAndNothingElse)
{
    struct Case {
        const char* text;
        int wpm;
        int ms;
    };
    // Expected values are units times the dit length, halved and rounded down: a dit counts 2
    // units, a dah 4 and a blank 3.
    const Case cases[] = {
        {"", 25, 0},
        {" ", 25, 61},          // 3 x 41 / 2 rounded down
        {"E", 20, 52},          // one dit: 2 x 52 / 2
        {"T", 20, 104},         // one dah: 4 x 52 / 2
        {"e", 20, 0},           // lower case has no pattern
        {"<,>", 20, 0},         // frame characters count nothing
        {"5", 20, 260},         // five dits
        {"/", 20, 364},         // -..-. : 2 dahs, 3 dits = (8+6) x 52 / 2
        {"<C,K1ABC,>", 30, 1156}, // (12+10+18+6+10+12) units x 34 / 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(sendingTimeEstimate(c.text, c.wpm), c.ms) << '"' << c.text << '"';
}

TEST(DecimalToInt, readsBlanksSignAndDigitsUpToTheFirstOtherCharacter)
{
    // Reading stops at the first character that is not a digit, so "1.5" gives 1. A blank between
    // the sign and the digits ends the number before any digit, giving 0. Values beyond the int
    // range are clamped to its ends rather than wrapped.
    const std::pair<const char*, int> cases[] = {
        {"600", 600}, {"  42", 42}, {"-7", -7}, {"+9", 9}, {"1.5", 1}, {"12abc", 12},
        {"", 0}, {"abc", 0}, {"-", 0}, {" - 3", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(decimalToInt(text), value) << '"' << text << '"';
}

TEST(DateTime, dayZeroIsTheEveOfEighteenHundredAndNinetyNine)
{
    EXPECT_DOUBLE_EQ(encodeDateTime({1899, 12, 30, 0, 0, 0, 0}), 0.0);
    // Noon adds half a day to the two whole days after day zero: 2.5.
    EXPECT_DOUBLE_EQ(encodeDateTime({1900, 1, 1, 12, 0, 0, 0}), 2.5);
    EXPECT_DOUBLE_EQ(encodeDateTime({2017, 1, 7, 0, 0, 0, 0}), 42742.0);
}

TEST(DateTime, formatsTheProgramsPatterns)
{
    const DateTime t = encodeDateTime({2017, 1, 7, 14, 5, 9, 0});
    EXPECT_EQ(formatDateTime("yyyy-mm-dd hhnn", t), "2017-01-07 1405");
    EXPECT_EQ(formatDateTime("yyyy-mm-dd hh:nn", t), "2017-01-07 14:05");
    EXPECT_EQ(formatDateTime("dd-mmm-yy hh:nn]", t), "07-Jan-17 14:05]");
    EXPECT_EQ(formatDateTime("nn:ss", t), "05:09");
    // 299 seconds as a fraction of a day is not exact in binary, yet it must still format as 4
    // minutes 59 seconds.
    EXPECT_EQ(formatDateTime("nn:ss", 299.0 / 86400.0), "04:59");
}

TEST(DateTime, roundTripsWithoutDriftingAcrossMidnight)
{
    // The last millisecond before midnight must decode to the same day and second, not spill into
    // the next day through rounding.
    const CivilTime t = decodeDateTime(encodeDateTime({2026, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.millisecond, 999);
}

TEST(UtcTimestamp, dropsTheMilliseconds)
{
    test::FakeClock clock;
    clock.utc = encodeDateTime({2026, 12, 15, 14, 5, 7, 800});
    // The 800 ms are cut, not rounded, so the second stays 7 rather than becoming 8.
    const CivilTime t = decodeDateTime(utcTimestamp(clock));
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.millisecond, 0);
}

TEST(FileDate, isZeroForAMissingFileAndKeepsTwoSecondSteps)
{
    test::TempFolder folder;
    EXPECT_EQ(fileDate(folder.file("missing")), 0.0);
    // A folder gets 0.0 just like a path that does not exist.
    EXPECT_EQ(fileDate(folder.path()), 0.0);

    folder.write("f", "x");
    std::tm local {};
    local.tm_year = 2017 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 7;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    // A tm_isdst of -1 lets mktime work out daylight saving itself, so the stamp is a local time,
    // which is what fileDate is compared in.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    utimbuf times {when, when};
    ASSERT_EQ(::utime(folder.file("f").c_str(), &times), 0);
    // The odd second 9 comes back as 8, because fileDate rounds file times down to even seconds.
    EXPECT_EQ(formatDateTime("yyyy-mm-dd hh:nn:ss", fileDate(folder.file("f"))), "2017-01-07 14:05:08");
}

} // namespace
} // namespace zpt
