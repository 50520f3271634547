/*
 * Tests the pool file reader. commaPieces splits a line on runs of commas; readPoolLine turns an
 * eight-piece line framed by "<D" and ">" into a caller with call, two exchange texts, pitch
 * offset, speed and level. It refuses lines that do not fit. Only the first lineReadLimit
 * characters of a line count. readPoolFile splits a file into lines.
 */
#include <gtest/gtest.h>

#include "core/TextFile.h"
#include "fakes/TempFolder.h"
#include "pool/PoolFile.h"

namespace zpt {
namespace {

using namespace pool;

TEST(PoolPieces, runsOfCommasAreOneSeparatorAndEdgesGiveNoPiece)
{
    // Runs of commas collapse, commas at the edges give no empty piece, and blank-only pieces are
    // kept.
    const std::pair<const char*, std::vector<std::string>> table[] = {
        {"<D,K1ABC,JOHN,1234,-50,25,127,>", {"<D", "K1ABC", "JOHN", "1234", "-50", "25", "127", ">"}},
        {",,A,,,B,", {"A", "B"}},
        {"", {}},
        {",,,", {}},
        {" , ", {" ", " "}},
    };
    for (const auto& [line, pieces] : table)
        EXPECT_EQ(commaPieces(line), pieces) << line;
}

TEST(PoolLine, aWellFormedLineGivesItsCaller)
{
    // Only the pitch offset becomes a number; speed and level stay text.
    const auto caller = readPoolLine("<D,K1ABC,JOHN,1234,-50,25,127,>");
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->call, "K1ABC");
    EXPECT_EQ(caller->exchange1, "JOHN");
    EXPECT_EQ(caller->exchange2, "1234");
    EXPECT_EQ(caller->pitchOffset, -50);
    EXPECT_EQ(caller->speed, "25");
    EXPECT_EQ(caller->level, "127");
}

TEST(PoolLine, handEditedBlanksAroundFieldsStayInTheTexts)
{
    // Blanks stay in the texts, yet " -50 " still parses as a number.
    const auto caller = readPoolLine("<D, K1ABC , JOHN ,1234, -50 ,25 , 127,>");
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->call, " K1ABC ");
    EXPECT_EQ(caller->exchange1, " JOHN ");
    EXPECT_EQ(caller->pitchOffset, -50);
    EXPECT_EQ(caller->speed, "25 ");
    EXPECT_EQ(caller->level, " 127");
}

TEST(PoolLine, linesThatAreNoCallerAreRefused)
{
    const char* refused[] = {
        "<D,K1ABC,JOHN,1234,-50,25,127,",        // no ">"
        "<D,K1ABC,,1234,-50,25,127,>",           // an empty field leaves seven pieces
        "<D,K1ABC,5NN,,-50,25,127,>",            // an empty power from the power list
        "<D,K1ABCDEFGHIJ,ABCDEFGHIJKL,12345,-1", // cut by the import at 36 characters
        "",
    };
    // Each of these must give no caller at all.
    for (const char* line : refused)
        EXPECT_FALSE(readPoolLine(line)) << line;
}

TEST(PoolLine, piecesBeyondTheEighthAreIgnored)
{
    // Pieces after ">" are ignored.
    const auto caller = readPoolLine("<D,K1ABC,JOHN,1234,20,25,127,>,EXTRA,MORE");
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->level, "127");
}

TEST(PoolLine, onlyTheFirstHundredCharactersAreRead)
{
    const std::string longName(80, 'N');
    // "<D,K1ABC," is 9 characters, plus 80 name characters and 10 for ",1,0,2,3,>", making 99.
    const std::string keeps = "<D,K1ABC," + longName + ",1,0,2,3,>";   // 99 characters
    ASSERT_EQ(keeps.size(), 99u);
    EXPECT_TRUE(readPoolLine(keeps));
    // Two more name characters push ">" to character 101, past the 100-character limit.
    const std::string loses = "<D,K1ABC," + longName + "NN,1,0,2,3,>"; // its ">" is character 101
    EXPECT_FALSE(isCallerLine(loses));
    EXPECT_FALSE(readPoolLine(loses));
    // readablePart cuts the line to exactly lineReadLimit characters.
    EXPECT_EQ(readablePart(loses).size(), lineReadLimit);
}

TEST(PoolFile, readsLinesEndedByCrLfOrLf)
{
    test::TempFolder folder;
    // CR LF and LF ends may be mixed, and a last line without an end is kept.
    folder.write("pool.txt", "<D,A,B,1,0,20,50,>\r\n<D,C,D,2,5,21,60,>\n<D,E,F,3,-5,22,70,>");
    const auto lines = readPoolFile(folder.file("pool.txt"));
    EXPECT_EQ(lines, (std::vector<std::string>{"<D,A,B,1,0,20,50,>", "<D,C,D,2,5,21,60,>", "<D,E,F,3,-5,22,70,>"}));
    // A missing pool file throws FileError.
    EXPECT_THROW(readPoolFile(folder.file("missing.txt")), FileError);
}

} // namespace
} // namespace zpt
