/*
 * Tests MemberImport, the logic behind the member import window, against a temporary folder,
 * FakePrompts and a ScriptedRandom. Each import runs in a fixed order: setup, then activate, then
 * the choices are filled, then process. process reads the source and keeps the lines that fit the
 * contest. It draws pitch offset, speed and volume per caller, writes pool lines to the
 * destination and enables "Use as Callers"; any failure shows one prompt. useAsCallers stores the
 * choices in the settings file and yields an outcome. Further tests cover readPowerList,
 * composePoolLines, the stored choices file, the offered list items, the shipped samples and
 * buildCallersToSend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>
#include <stdexcept>

#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "pool/MemberImport.h"

namespace zpt {
namespace {

// Members are built in declaration order, and import keeps prompts and random, so those two are
// declared before it.
struct ImportFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    test::ScriptedRandom random{7};
    MemberImport import{prompts, random};

    // Choices are filled after activate because activate loads stored settings into them (see the
    // ImportChoicesFile tests) and would overwrite earlier values. Calling setUp again resets
    // every choice, which the looping tests rely on.
    void setUp(Contest contest, const std::string& source)
    {
        folder.write("source.txt", source);
        ImportSetup setup;
        setup.contest = contest;
        setup.settingsPath = folder.file("ImportMembersRestart.rst");
        setup.powerListPath = folder.file("ARRL-DX-Powers.txt");
        setup.sourceFolder = setup.destinationFolder = folder.path();
        import.setup(setup);
        import.activate();
        ImportChoices& c = import.choices();
        c.source = folder.file("source.txt");
        c.destination = folder.file("pool.txt");
        // Each value is one the window offers, so the stored-choices check does not clear it.
        c.numCallers = "20";
        c.pitchLimit = "50";
        c.minSpeed = "20";
        c.maxSpeed = "30";
        c.minVolume = "50";
        c.maxVolume = "60";
    }
    // One script entry per draw, in draw order.
    void script(std::initializer_list<int> values) { random.script.assign(values); }
};

TEST_F(ImportFixture, clubListKeepsMembersWithCallNameAndNumberOnly)
{
    setUp(Contest::VexilZpt, "Call,Name,Number\r\n"
                             "K1ZQX,ALICE,1234,extra,fields\r\n"
                             "W9QZX,,4321\r\n"                     // empty name: the number moves up
                             "N0QQX,BOB (SK),77\r\n"               // silent key
                             "KD2ZQZQZQZQZQZQ,BARTHOLOMEWXYZ,1234567\r\n"
                             "AB1QZ, CAROL , 55 \n"                // blanks around the fields, LF end
                             "NX9Q,DAVE\r\n"                       // no number
                             "NX8Q,ERIN,12A\r\n"                   // number not all digits
                             "\r\n"
                             "#K7QQ,FRED,9\r\n");
    // Only accepted lines draw, three values each: offset, speed, volume. K1ZQX takes -50, 20, 50;
    // the long line takes 50, 30, 60; AB1QZ takes -3, 25, 55.
    script({-50, 20, 50, 50, 30, 60, -3, 25, 55});
    import.process();

    // Volume 50 gives level 127, 55 gives 140 and 60 gives 153. Call and name are cut to 12
    // characters and the number to 5. W9QZX is dropped because its empty name collapses the line.
    const std::vector<std::string> expected{
        "<D,K1ZQX,ALICE,1234,-50,20,127,>",
        // Long fields are cut to their widths, and the line is kept whole.
        "<D,KD2ZQZQZQZQZ,BARTHOLOMEWX,12345,50,30,153,>",
        "<D,AB1QZ,CAROL,55,-3,25,140,>",
    };
    EXPECT_EQ(import.results(), expected);
    // Every pool line, the last included, ends with CR LF.
    EXPECT_EQ(readWholeFile(folder.file("pool.txt")),
              expected[0] + "\r\n" + expected[1] + "\r\n" + expected[2] + "\r\n");
    EXPECT_TRUE(import.applyEnabled());
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(ImportFixture, superCheckPartialFileSkipsItsCommentsAndGivesEveryCallAReportAndPower)
{
    // Blank and blank-only lines are skipped, so the power list reads as 5, 100, KW, indexed from
    // 0.
    folder.write("ARRL-DX-Powers.txt", "5\r\n\r\n100\r\n  \r\nKW\r\n");
    setUp(Contest::ArrlDxCw, "# Release 2026-12-01\r\n"
                             "# Author: the list keeper\r\n"
                             "DL9QZQ\r\n"
                             "\r\n"
                             "JA1QQZ (SK)\r\n"
                             "Call,Name,Number\r\n"         // a header is just another call here
                             "VK3QZZ,ZED,400\r\n");         // a third field of digits is the power
    // A caller without its own power draws a power index first, then offset, speed and volume.
    // DL9QZQ draws index 2, giving KW. The header line draws index 0, giving 5, since "Number" is
    // not digits. VK3QZZ brings power 400 and skips that draw.
    script({2, 10, 21, 60, /*Call*/ 0, 0, 25, 55, /*VK3QZZ*/ 0, 22, 50});
    import.process();

    const std::vector<std::string> expected{
        "<D,DL9QZQ,5NN,KW,10,21,153,>",
        "<D,Call,5NN,5,0,25,140,>",
        "<D,VK3QZZ,5NN,400,0,22,127,>",
    };
    EXPECT_EQ(import.results(), expected);
}

// Lists saved by a spreadsheet program: every text cell in quotes, a comma or
// doubled quotes inside a cell, empty trailing cells, and (as spreadsheets on
// Windows save them) a byte-order mark with CR LF line ends. The callers are
// the same as from the plain list, and no quote reaches a pool line.
TEST_F(ImportFixture, listsSavedByASpreadsheetGiveTheirCallersWithoutQuotes)
{
    struct Case {
        Contest contest;
        const char* fixture;
        std::vector<std::string> beginnings;
    };
    // Only the beginnings are compared, since the drawn fields that follow are not scripted here.
    const std::vector<std::string> members{"<D,K1ZQX,Alice,1234,", "<D,W9QZX,Smith  Bob,4321,",
                                           "<D,AB1QZ,Carol \"CJ\",55,"};
    const Case cases[] = {
        {Contest::VexilZpt, "members-saved-quoted.csv", members},
        {Contest::VexilZpt, "members-saved-bom-crlf.csv", members},
        {Contest::ArrlDxCw, "calls-saved-quoted.csv", {"<D,DL9QZQ,5NN,KW,", "<D,JA1QQZ,5NN,KW,", "<D,VK3QZZ,5NN,400,"}},
    };
    // The quoted cell gives KW, the only power that can be drawn, as the expected DL9QZQ and
    // JA1QQZ lines show.
    folder.write("ARRL-DX-Powers.txt", "\"KW\"\r\n");   // a one-column list saved the same way
    for (const Case& c : cases) {
        setUp(c.contest, readWholeFile(std::string(ZPT_SOURCE_DIR "/tests/pool/fixtures/") + c.fixture));
        import.process();
        const auto& lines = import.results();
        ASSERT_EQ(lines.size(), c.beginnings.size()) << c.fixture;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.beginnings[i], 0), 0u) << c.fixture << ": " << lines[i];
        EXPECT_TRUE(prompts.asked.empty()) << c.fixture;
    }
}

// 3000 callers give enough draws that the test expects both ends of each range to appear.
TEST_F(ImportFixture, drawnRangesReachTheChosenMinimaAndMaxima)
{
    std::string source;
    for (int i = 0; i < 3000; ++i)
        source += "Q" + std::to_string(i) + "Z,NAME," + std::to_string(i % 100) + "\r\n";
    setUp(Contest::VexilZpt, source);
    import.choices().pitchLimit = "200";
    import.choices().minSpeed = "25";
    import.choices().maxSpeed = "26";
    import.choices().minVolume = "95";
    import.choices().maxVolume = "100";
    import.process();

    std::set<int> offsets, speeds, levels;
    for (const auto& line : import.results()) {
        std::vector<std::string> f;
        std::size_t pos = 0;
        // Unlike commaPieces, this split keeps empty pieces. A well-formed line gives eight: "<D",
        // call, two texts, offset, speed, level, ">".
        while (pos < line.size()) {
            const auto comma = line.find(',', pos);
            f.push_back(line.substr(pos, comma - pos));
            // Once no comma is left, pos jumps to the end and the last piece closes the loop.
            pos = comma == std::string::npos ? line.size() : comma + 1;
        }
        ASSERT_EQ(f.size(), 8u) << line;
        offsets.insert(std::stoi(f[4]));
        speeds.insert(std::stoi(f[5]));
        levels.insert(std::stoi(f[6]));
    }
    EXPECT_EQ(*offsets.begin(), -200);
    EXPECT_EQ(*offsets.rbegin(), 200);
    // Both 25 and 26 appear, so the speed maximum is inclusive.
    EXPECT_EQ(speeds, (std::set<int>{25, 26}));
    // Six levels, one for each volume from 95 to 100; 100 shows as 254 here.
    EXPECT_EQ(levels, (std::set<int>{242, 244, 247, 249, 252, 254}));
}

TEST(PowerList, skipsBlankLinesAndLetsTheLastIndicatorBeDrawn)
{
    test::TempFolder folder;
    // Blanks around an indicator are trimmed, and a last line without a line end is still read.
    folder.write("powers.txt", "5\r\n\r\n100\r\n   \r\n 1500W \r\nKW");
    const auto powers = readPowerList(folder.file("powers.txt"));
    EXPECT_EQ(powers, (std::vector<std::string>{"5", "100", "1500W", "KW"}));

    test::ScriptedRandom random{3};
    // 400 copies of one call are all accepted, giving many power draws.
    std::vector<std::string> calls(400, "QQ1Z");
    std::set<std::string> drawn;
    for (const auto& line : composePoolLines(Contest::ArrlDxCw, calls, powers, DrawRanges{50, 20, 30, 50, 60}, random))
        drawn.insert(line.substr(12, line.find(',', 12) - 12));
    EXPECT_EQ(drawn, (std::set<std::string>{"5", "100", "1500W", "KW"}));
}

TEST(PowerList, aListWithColumnsGivesItsFirstColumnSoPoolLinesKeepTheirFields)
{
    test::TempFolder folder;
    // Each line gives its first column trimmed, and a line whose first column is empty is skipped.
    folder.write("powers.txt", "100,watts\r\n KW , kilowatt\r\n,5\r\n1,2,3,4\r\n");
    const auto powers = readPowerList(folder.file("powers.txt"));
    EXPECT_EQ(powers, (std::vector<std::string>{"100", "KW", "1"}));

    test::ScriptedRandom random{3};
    for (const auto& line : composePoolLines(Contest::ArrlDxCw, {"QQ1Z", "QQ2Z", "QQ3Z"}, powers,
                                             DrawRanges{50, 20, 30, 50, 60}, random))
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 7) << line;
}

TEST(PowerList, theShippedListHoldsOnlyUsableIndicators)
{
    const auto powers = readPowerList(ZPT_SOURCE_DIR "/data/ARRL-DX-Powers.txt");
    ASSERT_FALSE(powers.empty());
    for (const auto& p : powers) {
        // Five characters is also the width a club number is cut to in the same pool line field.
        EXPECT_LE(p.size(), 5u) << p;
        EXPECT_EQ(p.find(','), std::string::npos) << p;
    }
}

TEST_F(ImportFixture, failuresStopTheImportWithTheirMessages)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*change)(ImportChoices&, test::TempFolder&);
        const char* kind;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"source missing", [](ImportChoices& c, test::TempFolder& f) { c.source = f.file("nowhere.csv"); },
         "message", "", "ERROR: The specified source file does not exist"},
        {"speeds equal", [](ImportChoices& c, test::TempFolder&) { c.minSpeed = c.maxSpeed = "25"; },
         "notice", "Error in speed range", "ERROR: Min speed must be less than Max speed"},
        {"speeds reversed", [](ImportChoices& c, test::TempFolder&) { c.minSpeed = "32"; c.maxSpeed = "20"; },
         "notice", "Error in speed range", "ERROR: Min speed must be less than Max speed"},
        {"volumes equal", [](ImportChoices& c, test::TempFolder&) { c.minVolume = c.maxVolume = "50"; },
         "notice", "Error in volume range", "ERROR: Min volume must be less than Max volume"},
    };
    for (const auto& c : cases) {
        // Prompts build up across cases, so they are cleared; setUp restores every other choice.
        prompts.asked.clear();
        setUp(Contest::VexilZpt, "K1ZQX,ALICE,1234\r\n");
        c.change(import.choices(), folder);
        import.process();
        ASSERT_EQ(prompts.asked.size(), 1u) << c.what;
        EXPECT_EQ(prompts.asked[0].kind, c.kind) << c.what;
        EXPECT_EQ(prompts.asked[0].title, c.title) << c.what;
        EXPECT_EQ(prompts.asked[0].text, c.text) << c.what;
        // A refused import leaves no pool file behind and keeps "Use as Callers" off.
        EXPECT_FALSE(fileExists(folder.file("pool.txt"))) << c.what;
        EXPECT_FALSE(import.applyEnabled()) << c.what;
    }
}

TEST_F(ImportFixture, aListWithoutSelectionOrAnUnusablePowerListStopsBeforeAnythingIsWritten)
{
    setUp(Contest::VexilZpt, "K1ZQX,ALICE,1234\r\n");
    import.choices().pitchLimit = "";
    import.process();
    // A missing choice is reported as a prompt, not thrown.
    EXPECT_EQ(prompts.asked.back().text, "ERROR: Choose before Import: Bandwidth. Nothing was imported.");
    EXPECT_FALSE(fileExists(folder.file("pool.txt")));

    setUp(Contest::ArrlDxCw, "K1ZQX\r\n");
    // A missing power list throws FileError rather than prompting.
    EXPECT_THROW(import.process(), FileError); // no power list at all
    EXPECT_FALSE(fileExists(folder.file("pool.txt")));

    folder.write("ARRL-DX-Powers.txt", "\r\n  \r\n");
    // The list now exists but holds only blanks, so the caller without a power still cannot be
    // served.
    EXPECT_THROW(import.process(), FileError); // a caller needs a power and there is none
    EXPECT_FALSE(fileExists(folder.file("pool.txt")));
    // A thrown import leaves no results behind.
    EXPECT_TRUE(import.results().empty());

    // Callers that bring their own power need no list.
    setUp(Contest::ArrlDxCw, "K1ZQX,599,100\r\n");
    folder.write("ARRL-DX-Powers.txt", "");
    EXPECT_NO_THROW(import.process());
    EXPECT_EQ(import.results().size(), 1u);
}

TEST_F(ImportFixture, aPoolThatCannotBeSavedIsShownButNotOfferedForUse)
{
    // The destination lies in a folder that does not exist, so saving fails.
    for (const std::string& destination : {folder.file("no-such-folder/pool.txt")}) {
        setUp(Contest::VexilZpt, "K1ZQX,ALICE,1234\r\n");
        import.process(); // a good import first
        ASSERT_TRUE(import.applyEnabled());
        prompts.asked.clear();
        import.choices().destination = destination;
        import.process();
        // The failed save still leaves the caller line in the results.
        EXPECT_EQ(import.results().size(), 1u) << destination;
        ASSERT_EQ(prompts.asked.size(), 1u) << destination;
        EXPECT_EQ(prompts.asked[0].kind, "error") << destination;
        EXPECT_FALSE(import.applyEnabled()) << destination;
        EXPECT_FALSE(import.useAsCallers()) << destination;
    }
}

TEST_F(ImportFixture, useAsCallersWithoutResultsSaysSoAndTakesNothing)
{
    setUp(Contest::VexilZpt, "Call,Name,Number\r\n");
    EXPECT_FALSE(import.useAsCallers());
    import.process(); // the header alone gives no caller
    EXPECT_FALSE(import.useAsCallers());
    // The three prompts come from the refused useAsCallers, the import that accepted nothing and
    // the second refused useAsCallers.
    ASSERT_EQ(prompts.asked.size(), 3u); // the import said why nothing was accepted
    EXPECT_EQ(prompts.asked[2].text, "ERROR:No results have been generated");
    EXPECT_FALSE(import.poolApplied());
    EXPECT_FALSE(import.outcome());
    // No choices are stored when nothing was taken.
    EXPECT_FALSE(fileExists(folder.file("ImportMembersRestart.rst")));
}

TEST_F(ImportFixture, saveToNamingTheSourceIsRefusedBeforeAnythingIsWritten)
{
    const std::string members = "K1ZQX,ALICE,1234\r\nK2ZQX,BOB,99\r\n";
    struct Case {
        const char* what;
        std::string (*destination)(test::TempFolder&);
    };
    const Case cases[] = {
        {"the same path", [](test::TempFolder& f) { return f.file("source.txt"); }},
        {"a path through . and ..",
         [](test::TempFolder& f) { return f.path() + "/./sub/../source.txt"; }},
        {"a doubled slash", [](test::TempFolder& f) { return f.path() + "//source.txt"; }},
        {"a symbolic link to the source",
         [](test::TempFolder& f) {
             // Links are made after the source exists; the loop removes them first, because
             // create_symlink and create_hard_link fail on an existing name.
             std::filesystem::create_symlink(f.file("source.txt"), f.file("link.txt"));
             return f.file("link.txt");
         }},
        {"a hard link to the source",
         [](test::TempFolder& f) {
             std::filesystem::create_hard_link(f.file("source.txt"), f.file("hard.txt"));
             return f.file("hard.txt");
         }},
    };
    for (const auto& c : cases) {
        // Cleans up leftovers from the previous case and recreates sub, so the path through sub/..
        // resolves on disk.
        std::filesystem::remove_all(folder.file("sub"));
        std::filesystem::remove(folder.file("link.txt"));
        std::filesystem::remove(folder.file("hard.txt"));
        std::filesystem::create_directory(folder.file("sub"));
        prompts.asked.clear();
        setUp(Contest::VexilZpt, members);
        import.choices().destination = c.destination(folder);
        import.process();
        // The source must be byte-for-byte unchanged, proving the refusal came before any write.
        EXPECT_EQ(folder.read("source.txt"), members) << c.what;
        ASSERT_EQ(prompts.asked.size(), 1u) << c.what;
        EXPECT_EQ(prompts.asked[0].text.rfind("ERROR: \"Save To\" names the source file", 0), 0u)
            << c.what << ": " << prompts.asked[0].text;
        EXPECT_FALSE(import.applyEnabled()) << c.what;
    }
    // A different file in the same folder is no source.
    setUp(Contest::VexilZpt, members);
    prompts.asked.clear();
    import.process();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(import.applyEnabled());
}

TEST_F(ImportFixture, anImportWithoutAcceptedLinesLeavesThePoolFileAndSaysWhy)
{
    struct Case {
        Contest contest;
        const char* source;
        const char* contestName;
    };
    const Case cases[] = {
        {Contest::VexilZpt, "K1ZQX\r\nK2ZQX\r\n", "Vexil ZPT"},    // a super check partial file in the club test
        {Contest::VexilZpt, "Call,Name,Number\r\n", "Vexil ZPT"},   // the header alone
        {Contest::ArrlDxCw, "# only notes\r\nW1AW (SK)\r\n", "ARRL DX CW"},
        {Contest::VexilZpt, "", "Vexil ZPT"},                          // an empty file
    };
    for (const auto& c : cases) {
        prompts.asked.clear();
        setUp(c.contest, c.source);
        // A usable power list makes the ARRL case fail for lack of callers, not for lack of
        // powers.
        folder.write("ARRL-DX-Powers.txt", "100\r\n");
        // An existing pool file lets the test see that a failed import leaves it untouched.
        folder.write("pool.txt", "<D,K9OLD,SAM,1,0,20,130,>\r\n");
        import.process();
        EXPECT_EQ(folder.read("pool.txt"), "<D,K9OLD,SAM,1,0,20,130,>\r\n") << c.source;
        EXPECT_TRUE(import.results().empty());
        EXPECT_FALSE(import.applyEnabled());
        ASSERT_EQ(prompts.asked.size(), 1u) << c.source;
        const std::string& text = prompts.asked[0].text;
        EXPECT_EQ(text.rfind("ERROR:", 0), 0u) << text;
        EXPECT_NE(text.find(c.contestName), std::string::npos) << text;
        // The message names both the contest and the source path.
        EXPECT_NE(text.find(folder.file("source.txt")), std::string::npos) << text;
    }
    // No pool file is made where there was none.
    std::filesystem::remove(folder.file("pool.txt"));
    // A lone call gives no caller in the club contest, so no pool file is created.
    setUp(Contest::VexilZpt, "K1ZQX\r\n");
    import.process();
    EXPECT_FALSE(fileExists(folder.file("pool.txt")));
}

TEST_F(ImportFixture, useAsCallersStoresTheChoicesAndHandsOverTheWrittenPool)
{
    setUp(Contest::VexilZpt, "K1ZQX,ALICE,1234\r\nK2ZQX,BOB,99\r\nK3ZQX,CARL,7\r\n");
    import.process();
    import.choices().destination = folder.file("typed-later.txt");
    ASSERT_TRUE(import.useAsCallers());

    const auto outcome = import.outcome();
    ASSERT_TRUE(outcome);
    // The outcome keeps the file process wrote to, while the settings file stores the destination
    // typed afterwards.
    EXPECT_EQ(outcome->poolPath, folder.file("pool.txt")); // the file the results were written to
    EXPECT_EQ(outcome->poolSize, 3);
    // drawCount comes from the numCallers choice.
    EXPECT_EQ(outcome->drawCount, 20);
    // Choices are stored as KEY=value lines ending in CR LF, in window order.
    EXPECT_EQ(readWholeFile(folder.file("ImportMembersRestart.rst")),
              "MEMBERS_SOURCE=" + folder.file("source.txt") + "\r\nSAVE_IMPORT_TO=" + folder.file("typed-later.txt") +
                  "\r\nNUM_CALLERS=20\r\nCALLERS_PITCH_LIMIT=50\r\nCALLERS_MIN_SPEED=20\r\n"
                  "CALLERS_MAX_SPEED=30\r\nCALLERS_MIN_VOLUME=50\r\nCALLERS_MAX_VOLUME=60\r\n");

    // The next showing starts over: nothing taken, "Use as Callers" off.
    import.activate();
    EXPECT_FALSE(import.poolApplied());
    EXPECT_FALSE(import.applyEnabled());
}

TEST_F(ImportFixture, useAsCallersWithoutPoolSizeStopsLikeAnyListWithoutSelection)
{
    setUp(Contest::VexilZpt, "K1ZQX,ALICE,1234\r\n");
    import.process();
    import.choices().numCallers = "";
    // Here a missing pool size throws invalid_argument instead of prompting.
    EXPECT_THROW(import.useAsCallers(), std::invalid_argument);
    EXPECT_FALSE(import.poolApplied());
}

TEST_F(ImportFixture, everyChoiceStillToMakeIsNamedAtOnceInTheWindowsOrder)
{
    setUp(Contest::VexilZpt, "K1ZQX,ALICE,1234\r\n");
    import.process(); // a good import first: a refused one changes nothing
    ASSERT_TRUE(import.applyEnabled());
    prompts.asked.clear();
    ImportChoices& c = import.choices();
    // Several choices are emptied at once so the message must list them all; a blank-only source
    // counts as empty.
    c.maxVolume = c.pitchLimit = c.destination = "";
    c.source = "  ";
    import.process();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, "message");
    EXPECT_EQ(prompts.asked[0].text,
              "ERROR: Choose before Import: Source, Save To, Bandwidth, Volume Max. Nothing was imported.");
    // A refused import keeps the earlier results and leaves Apply on.
    EXPECT_EQ(import.results().size(), 1u);
    EXPECT_TRUE(import.applyEnabled());
}

TEST(ImportChoicesFile, readingSelectsListedValuesAndClearsOthers)
{
    test::TempFolder folder;
    // The lower-case key is still read as the source, so keys match without regard to case.
    folder.write("ImportMembersRestart.rst", "members_source=/lists/club.csv\r\nNUM_CALLERS=25\r\n"
                                             "CALLERS_PITCH_LIMIT=100\r\nCALLERS_MIN_SPEED=31\r\n"
                                             "CALLERS_MAX_SPEED=35\r\n");
    test::FakePrompts prompts;
    test::ScriptedRandom random;
    MemberImport import{prompts, random};
    // Without a file the speed range is as wide as the lists go.
    EXPECT_EQ(import.choices().minSpeed, "10");
    EXPECT_EQ(import.choices().maxSpeed, "40");

    import.choices().numCallers = "50";
    import.choices().minVolume = "20";
    ImportSetup setup;
    setup.settingsPath = folder.file("ImportMembersRestart.rst");
    import.setup(setup);
    import.activate();
    const ImportChoices& c = import.choices();
    EXPECT_EQ(c.source, "/lists/club.csv");
    // Stored values missing from the offered lists are cleared; 31 falls between 30 and 32 in
    // minSpeedItems.
    EXPECT_EQ(c.numCallers, "");   // 25 is no pool size
    EXPECT_EQ(c.pitchLimit, "100");
    EXPECT_EQ(c.minSpeed, "");     // 31 is not offered as a minimum
    EXPECT_EQ(c.maxSpeed, "35");
    EXPECT_EQ(c.minVolume, "20");  // not in the file: kept
}

TEST(ImportChoicesFile, aChangedContestEmptiesTheSourceUnlessOneIsStored)
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    test::ScriptedRandom random;
    MemberImport import{prompts, random};
    import.choices().source = "/lists/club.csv";
    ImportSetup setup;
    setup.settingsPath = folder.file("ImportMembersRestart.rst");
    // clearSource empties the source at activate unless the settings file stores one.
    setup.clearSource = true;
    import.setup(setup);
    import.activate();
    EXPECT_EQ(import.choices().source, "");

    // setup is called again before activate so the new file is read.
    folder.write("ImportMembersRestart.rst", "MEMBERS_SOURCE=/lists/MASTERDX.SCP\r\n");
    import.setup(setup);
    import.activate();
    EXPECT_EQ(import.choices().source, "/lists/MASTERDX.SCP");
}

TEST(ImportLists, offerTheChosenItems)
{
    // 24 pool sizes are offered, the largest being 1000.
    EXPECT_EQ(poolSizeItems().size(), 24u);
    EXPECT_EQ(poolSizeItems().back(), "1000");
    EXPECT_EQ(minSpeedItems(), (std::vector<std::string>{"10", "15", "20", "21", "22", "23", "24", "25", "26", "27",
                                                         "28", "29", "30", "32", "34", "36", "38", "40"}));
    EXPECT_EQ(maxSpeedItems().size(), 26u);
    EXPECT_EQ(minVolumeItems().size(), 20u);
    EXPECT_EQ(maxVolumeItems().front(), "10");
}

} // namespace
} // namespace zpt

namespace zpt {
namespace {

TEST(ShippedSamples, importAtOnceInTheirContests)
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    test::ScriptedRandom random{5};
    // One prompts object and one random source serve both imports; speeds stay at the defaults
    // from construction.
    for (const auto& [contest, source, callers] :
         {std::tuple{Contest::VexilZpt, "Sample-Vexil-Members.csv", 55u},
          std::tuple{Contest::ArrlDxCw, "Sample-SuperCheckPartial.scp", 60u}}) {
        // A fresh MemberImport per sample, so nothing carries over from the first import.
        MemberImport import{prompts, random};
        ImportSetup setup;
        setup.contest = contest;
        setup.settingsPath = folder.file("ImportMembersRestart.rst");
        setup.powerListPath = ZPT_SOURCE_DIR "/data/ARRL-DX-Powers.txt";
        import.setup(setup);
        import.activate();
        ImportChoices& c = import.choices();
        c.source = std::string(ZPT_SOURCE_DIR "/data/") + source;
        c.destination = folder.file("pool.txt");
        c.numCallers = "50";
        c.pitchLimit = "100";
        c.minVolume = "50";
        c.maxVolume = "100";
        import.process();
        EXPECT_EQ(import.results().size(), callers) << source;
        for (const auto& line : import.results())
            EXPECT_EQ(line.find('#'), std::string::npos) << line;
        EXPECT_TRUE(prompts.asked.empty());
    }
}

} // namespace
} // namespace zpt

#include "core/PathCatalogue.h"
#include "engine/CallersToSend.h"

namespace zpt {
namespace {

// FakeWorld records each ImportSetup the dialog was opened with, without showing a window.
TEST(ImportSetup, buildCallersToSendGivesTheWindowTheContestItsFilesAndAChangedContest)
{
    test::TempFolder folder;
    test::FakeWorld world;
    // Every path in the setup is derived from the catalogue's root folder.
    PathCatalogue paths{folder.path()};
    MainState state;
    state.contest = Contest::ArrlDxCw;
    state.contestChanged = true;
    buildCallersToSend(state, paths, world.dialogs, world.prompts, world.random);

    ASSERT_EQ(world.dialogs.importSetups.size(), 1u);
    const ImportSetup& s = world.dialogs.importSetups[0];
    EXPECT_EQ(s.contest, Contest::ArrlDxCw);
    EXPECT_EQ(s.instructions, importInstruction(Contest::ArrlDxCw));
    EXPECT_EQ(s.settingsPath, folder.file("ImportMembersRestart.rst"));
    EXPECT_EQ(s.poolPath, folder.file("CallersSourceData.txt"));
    EXPECT_EQ(s.powerListPath, folder.file("ARRL-DX-Powers.txt"));
    EXPECT_EQ(s.sourceFolder, folder.path());
    EXPECT_EQ(s.destinationFolder, folder.path());
    // A changed contest asks the window to clear the source choice.
    EXPECT_TRUE(s.clearSource);
    EXPECT_TRUE(state.contestChanged); // cancelled: nothing taken
}

} // namespace
} // namespace zpt
