/*
 * Checks the pure functions that build and parse the keyer's text commands, each a single letter
 * and comma-terminated fields between angle brackets. Composing a command turns frame characters
 * inside texts into blanks. It also shortens chosen fields to keep a command within a size limit
 * while still closing the frame. splitCommand parses a frame back into its letter and fields, and
 * the tests use it to inspect what was composed. The level helpers map percentages onto the
 * keyer's level scale, where 100 % is 254, and back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "keyer/KeyerCommand.h"

namespace zpt {
namespace {

using namespace keyer;

TEST(KeyerLevel, percentToLevelFollowsTheVolumeListAndFullVolumeIs254)
{
    // Each level is percent × 254 / 100 with the fraction dropped: 5 % gives 12.7, so 12, and 25 %
    // gives 63.5, so 63.
    const std::pair<int, int> table[] = {{0, 0},     {5, 12},    {10, 25},   {15, 38},   {20, 51},
                                         {25, 63},   {30, 76},   {35, 89},   {40, 102},  {45, 114},
                                         {50, 127},  {55, 140},  {60, 153},  {65, 165},  {70, 178},
                                         {75, 191},  {80, 204},  {85, 216},  {90, 229},  {95, 242},
                                         {100, 254}};
    for (auto [percent, level] : table)
        EXPECT_EQ(levelFromPercent(percent), level) << percent << " %";
}

TEST(KeyerLevel, hugePercentagesFromHandEditedFilesDoNotOverflow)
{
    // Values far outside 0 to 100 come back unchanged instead of wrapping in the multiplication.
    EXPECT_EQ(levelFromPercent(INT_MAX), INT_MAX);
    EXPECT_EQ(levelFromPercent(INT_MIN), INT_MIN);
}

TEST(KeyerLevel, levelShownAsPercentIsTruncated)
{
    // Back-conversion is level × 100 / 256 truncated: 255 gives 99.6, so 99, and 127 gives 49.6,
    // so 49. So 100 % becomes 254 and reads back as 99.
    const std::pair<int, int> table[] = {{255, 99}, {254, 99}, {128, 50}, {127, 49}, {12, 4}, {0, 0}};
    for (auto [level, percent] : table)
        EXPECT_EQ(percentFromLevel(level), percent) << "level " << level;
    // The product is formed in 64 bits, so INT_MAX does not overflow.
    EXPECT_EQ(percentFromLevel(INT_MAX), static_cast<int>(INT_MAX * 100LL / 256));
}

TEST(KeyerCommands, everyCommandLetterHasItsFrame)
{
    // Empty arguments leave empty fields but keep their commas, so the field count never changes.
    const std::pair<std::string, std::string> table[] = {
        {callCommand(), "<C,>"},
        {nameRepeatCommand(), "<N,>"},
        {numberRepeatCommand(), "<R,>"},
        {againCommand(), "<A,>"},
        {sCommand(), "<S,>"},
        {maximumLevelCommand(229), "<V,229,>"},
        {minimumLevelCommand(12), "<U,12,>"},
        {workedCallCommand("K1ABC"), "<X,K1ABC,>"},
        {messageCommand("VVV", "500", "20", 127), "<M,VVV,500,20,127,>"},
        {messageCommand("", "600", "25", 127), "<M,,600,25,127,>"},
        {messageCommand("QRL?", "", "", 0), "<M,QRL?,,,0,>"},
        {callerCommand("K1ABC", "JOHN", "1234", 750, "25", "127"), "<D,K1ABC,JOHN,1234,750,25,127,>"},
    };
    for (const auto& [composed, expected] : table)
        EXPECT_EQ(composed, expected);
}

TEST(KeyerCommands, tooLongTextIsShortenedSoTheCommandStillCloses)
{
    const std::string text(200, 'E');
    for (std::size_t limit : {preparedLimit, messageLimit}) {
        // "<M," is three characters and ",600,25,127,>" is thirteen, sixteen in all. So the text
        // keeps limit − 16 characters and the command is exactly the limit long.
        const std::string command = messageCommand(text, "600", "25", 127, limit);
        EXPECT_EQ(command.size(), limit);
        EXPECT_TRUE(command.ends_with(",600,25,127,>")) << command;
        const auto parts = splitCommand(command);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->fields[0], std::string(limit - 16, 'E'));
    }
}

TEST(KeyerCommands, textThatJustFitsIsKeptWhole)
{
    const std::string text(100, 'E');
    // 100 characters plus the 16 of the frame is 116, which fits preparedLimit, so nothing is cut.
    const std::string command = messageCommand(text, "600", "25", 127, preparedLimit);
    EXPECT_EQ(command, "<M," + text + ",600,25,127,>");
    EXPECT_EQ(command.size(), 116u);
}

TEST(KeyerCommands, frameCharactersInTextsAreSentAsBlanks)
{
    const std::string command = messageCommand("CQ,TEST <K1ABC> DE,", "600", "25", 127);
    // Each comma, < and > in a text becomes one blank, so the length is kept and no extra field
    // appears.
    EXPECT_EQ(command, "<M,CQ TEST  K1ABC  DE ,600,25,127,>");
    const auto parts = splitCommand(command);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->fields.size(), 4u); // no field more than the command has

    EXPECT_EQ(workedCallCommand("K1,AB>"), "<X,K1 AB ,>");
    EXPECT_EQ(callerCommand("K1<X", "JO,HN", "12>4", 600, "2,5", "1>"), "<D,K1 X,JO HN,12 4,600,2 5,1 ,>");
    // A pitch typed by hand into the settings file cannot shift the fields either.
    EXPECT_EQ(messageCommand("CQ", "6,0", "25", 127), "<M,CQ,6 0,25,127,>");
}

TEST(KeyerCommands, workedCallIsAtMostTwelveCharacters)
{
    // The call keeps only its first twelve characters.
    EXPECT_EQ(workedCallCommand("K1ABCDEFGHIJKLMN"), "<X,K1ABCDEFGHIJ,>");
}

TEST(KeyerCommands, longCallerShortensItsExchangeBeforeItsCall)
{
    // Uncut, the command is 3 + 5 + 1 + 50 + 1 + 50 + 14 = 124 characters. The 24 over callerLimit
    // of 100 all come from the exchange, leaving it 26, while the name and call stay whole.
    const std::string command =
        callerCommand("K1ABC", std::string(50, 'N'), std::string(50, '9'), 1000, "25", "127");
    EXPECT_EQ(command.size(), callerLimit);
    EXPECT_TRUE(command.ends_with(",1000,25,127,>")) << command;
    const auto parts = splitCommand(command);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->fields[0], "K1ABC");
    EXPECT_EQ(parts->fields[1], std::string(50, 'N'));
    EXPECT_EQ(parts->fields[2], std::string(26, '9')); // 24 over the limit, taken from it
}

TEST(KeyerCommands, aFrameThatCannotFitIsSentWholeRatherThanBroken)
{
    // Field 0 is the only one allowed to shrink. Emptying it still leaves 36 characters against a
    // limit of 10, so the rest is sent whole rather than cut inside a field.
    const std::string command = composeCommand('M', {"TEXT", std::string(30, '9')}, 10, {0});
    EXPECT_EQ(command, "<M,," + std::string(30, '9') + ",>");
}

TEST(KeyerCommands, splitCommandReadsFieldsAndRejectsWhatIsNotACommand)
{
    auto parts = splitCommand("<M,@ JOHN,,25,127,>");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->letter, 'M');
    EXPECT_EQ(parts->fields, (std::vector<std::string>{"@ JOHN", "", "25", "127"}));

    parts = splitCommand("<C,>");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->letter, 'C');
    EXPECT_TRUE(parts->fields.empty());

    // A valid command needs a leading <, exactly one letter, a comma after it, fields each closed
    // by a comma, and a final >.
    for (const char* notACommand : {"", "<M,", "<M,TEXT", "<M,TEXT>", "M,TEXT,>", "<MM,>", ",>"})
        EXPECT_FALSE(splitCommand(notACommand)) << notACommand;
}

} // namespace
} // namespace zpt
