#include <gtest/gtest.h>

#include "engine/Finders.h"

namespace zpt {
namespace {

TEST(CallSignTest, acceptsCallsAndRejectsExchangeTokens)
{
    struct Case {
        const char* token;
        bool isCall;
    };
    const Case cases[] = {
        {"K1ABC", true},
        {"2E0XYZ", true},
        {"W1AW/4", true},       // a final digit is fine after a "/"
        {"k1abc", true},        // lower-case letters count as letters
        {"K1ABC,", true},       // the comma belongs to the token
        {"K1A", true},          // shortest
        {"VE3ABCDEFG", true},   // longest
        {"599", false},
        {"5NN", false},
        {"1000", false},
        {"BOB", false},
        {"KW", false},
        {"", false},
        {"K1", false},          // too short
        {"VE3ABCDEFGH", false}, // too long
        {"K1ABC1", false},      // final digit without "/"
        {"1A2", false},
        {"12/3", false},        // no letter before a digit
        {"A/1B", false},        // the "/" stands between letter and digit
        {"\xC4" "1BC", false},  // an 8-bit letter is not an ASCII letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(isCallSign(c.token), c.isCall) << '"' << c.token << '"';
}

struct FinderCase {
    const char* text;
    std::size_t width;
    const char* found;
};

TEST(CallFinder, takesTheLastCallLikeTokenCutToWidth)
{
    const FinderCase cases[] = {
        {"K1ABC W1XYZ BOB 123", 12, "W1XYZ"},
        {"123 BOB K1ABC", 12, "K1ABC"},
        {"  k1abc  ", 12, "k1abc"},      // blanks around, case kept
        {"K1ABC W1XYZ", 3, "W1X"},
        {"BOB 123 5NN", 12, ""},
        {"", 12, ""},
        {"   ", 12, ""},
        {"K1ABC\tBOB", 12, "K1ABC\tBOB"}, // only blanks split tokens
        {"K1ABC, BOB", 12, "K1ABC,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callFinder(c.text, c.width), c.found) << '"' << c.text << '"';
}

TEST(NameFinder, takesTheLastLettersOnlyToken)
{
    const FinderCase cases[] = {
        {"K1ABC BOB JIM 123", 12, "JIM"},
        {"bob k1abc", 12, "bob"},
        {"BARTHOLOMEWXYZ", 12, "BARTHOLOMEWX"},
        {"BOB, 123", 12, ""},            // the comma makes it no name
        {"BOB\tJIM", 12, ""},
        {"K1ABC 123 5NN", 12, ""},
        {"", 12, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameFinder(c.text, c.width), c.found) << '"' << c.text << '"';
}

TEST(NumberFinder, takesTheLastDigitsOnlyToken)
{
    const FinderCase cases[] = {
        {"K1ABC 599 100", 5, "100"},
        {"123 BOB K1ABC", 5, "123"},
        {"123456", 5, "12345"},
        {"1O0", 5, ""},                  // letter O among the digits
        {"-12 +3", 5, ""},
        {"BOB K1ABC", 5, ""},
        {"", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberFinder(c.text, c.width), c.found) << '"' << c.text << '"';
}

TEST(ReportFinder, takesTheLastReportAsTyped)
{
    const FinderCase cases[] = {
        {"DL1ABC 5nn KW", 12, "5nn"},
        {"599 5NN", 12, "5NN"},
        {"5NN 599 100", 12, "599"},
        {"5NNN 59 5995", 12, ""},
        {"599", 2, "59"},
        {"", 12, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportFinder(c.text, c.width), c.found) << '"' << c.text << '"';
}

} // namespace
} // namespace zpt
