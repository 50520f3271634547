/*
 * Tests that contest files parse either into a definition or into one error that names the file
 * and the line. It checks that a folder of them loads with broken or duplicate files reported
 * while the rest still load. It checks that a user's folder replaces shipped files of the same
 * name. It also tests the scoring helpers: letters standing for digits in cut numbers, the prefix
 * rule, continent points, North America membership, QSO points and the claimed score. Most tests
 * are tables of input and expected result, and each failure message names the input.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "contest/ContestDefinition.h"
#include "contest/ContestRules.h"
#include "contest/Countries.h"
#include "fakes/TempFolder.h"

namespace zpt::contest {
namespace {

// ZPT_SOURCE_DIR must expand to a string literal, which is joined at compile time with the rest of
// the path.
const char* const shippedFolder = ZPT_SOURCE_DIR "/data/Contests";

// A small contest that is right; each error case spoils one line of it.
const std::string goodFile = "# a test contest\n"
                             "name = Test Sprint\n"
                             "log folder = Sprint-Logs\n"
                             "points = 2\n"
                             "multiplier = sp\n"
                             "exchange 1 = {name}\n"
                             "exchange 2 = {state}\n"
                             "field = name\n"
                             "column = 1\n"
                             "kind = text\n"
                             "draw = BOB JIM\n"
                             "field = sp\n"
                             "column = 2\n"
                             "kind = list\n"
                             "values = MA CT\n";

// Replaces only the first occurrence of from. If from is absent, find returns npos and
// std::string::replace throws std::out_of_range, so every pattern must occur in the text.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(ContestFile, theShippedContestsAllLoad)
{
    const auto loaded = loadContestFolder(shippedFolder);
    // Only the first error is printed, enough to see which file failed.
    EXPECT_TRUE(loaded.errors.empty()) << (loaded.errors.empty() ? "" : loaded.errors.front());
    std::vector<std::string> names;
    for (const auto& c : loaded.contests)
        names.push_back(c.name);
    // The exact list, so adding or renaming a shipped contest means updating it.
    EXPECT_EQ(names, (std::vector<std::string>{"ARRL Field Day", "ARRL Sweepstakes CW", "CQ WPX CW", "CWT",
                                               "NAQP CW", "SST"}));
}

TEST(ContestFile, aGoodFileGivesItsContest)
{
    // The path is used only in messages; nothing is read from disk.
    const auto parsed = parseContestFile(goodFile, "Contests/Test.txt");
    ASSERT_TRUE(parsed.contest) << parsed.error;
    const ContestDefinition& c = *parsed.contest;
    EXPECT_EQ(c.name, "Test Sprint");
    EXPECT_EQ(c.logFolder, "Sprint-Logs");
    EXPECT_EQ(c.points, 2);
    // "multiplier = sp" names one of the file's own fields, which gives the Field kind.
    EXPECT_EQ(c.multiplier, MultiplierKind::Field);
    ASSERT_EQ(c.fields.size(), 2u);
    // Fields keep file order: name first, sp second.
    EXPECT_EQ(c.fields[1].values, (std::vector<std::string>{"MA", "CT"}));
    // columnFields returns pointers to the fields logged in that column; in goodFile only sp is
    // logged in column 2.
    EXPECT_EQ(c.columnFields(2).front()->id, "sp");
}

TEST(ContestFile, eachKindOfErrorNamesTheFileAndLine)
{
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {replaced(goodFile, "points = 2", "points 2"), "line 4: \"points 2\" is not of the form key = value"},
        {replaced(goodFile, "points = 2", "colour = red"), "line 4: unknown key \"colour\""},
        {replaced(goodFile, "points = 2", "points = many"), "line 4: points are a whole number from 0 to 99"},
        {replaced(goodFile, "column = 1", "column = 3"), "line 9: the column is 1 or 2"},
        {replaced(goodFile, "kind = text", "kind = colour"), "line 10: the kind is text, number"},
        {replaced(goodFile, "draw = BOB JIM", "draw = serial 0-5"), "line 11: a serial draw gives"},
        {replaced(goodFile, "draw = BOB JIM", "optional = maybe"), "line 11: \"optional\" is yes or no"},
        {replaced(goodFile, "draw = BOB JIM", "cut letters = TX"), "line 11: cut letters are some of T, N, A and O"},
        {replaced(goodFile, "field = sp", "field = name"), "line 12: the field \"name\" is defined twice"},
        {replaced(goodFile, "name = Test Sprint", "name = Vexil ZPT"), "line 2: \"Vexil ZPT\" is a built-in contest"},
        {replaced(goodFile, "name = Test Sprint", "name = A Name Far Too Long For The List"),
         "line 2: a contest name has 1 to 20 characters"},
        {replaced(goodFile, "log folder = Sprint-Logs", "log folder = ../Logs"), "line 3: the log folder is one"},
        {replaced(goodFile, "log folder = Sprint-Logs\n", ""), "line 14: the file names no log folder"},
        {replaced(goodFile, "multiplier = sp", "multiplier = colour"),
         "line 5: the multiplier is none, call, prefix or a field of this file"},
        {replaced(goodFile, "values = MA CT", "column = 1"), "line 12: the list field \"sp\" has no \"values\""},
        {replaced(goodFile, "draw = BOB JIM", "column = 1"), "line 8: the field \"name\" has nothing a caller can send"},
        {replaced(goodFile, "column = 2", "column = 1"), "line 15: no field is logged in column 2"},
        {"kind = text\n", "line 1: \"kind\" belongs to a field"},
    };
    // Each expected error is matched as a substring, so several entries give only the start of the
    // message.
    for (const auto& [text, error] : cases) {
        const auto parsed = parseContestFile(text, "Contests/Test.txt");
        EXPECT_FALSE(parsed.contest) << error;
        // rfind with position 0 returns 0 only when the message starts with the prefix; this is
        // the usual starts-with test.
        EXPECT_EQ(parsed.error.rfind("ERROR: Contests/Test.txt ", 0), 0u) << parsed.error;
        EXPECT_NE(parsed.error.find(error), std::string::npos) << parsed.error << "\nwanted: " << error;
    }
}

TEST(ContestFile, aWrongFileIsNamedAndTheOthersStillLoad)
{
    test::TempFolder folder;
    folder.write("Good.txt", goodFile);
    // A copy of a shipped contest under a new name is a new contest.
    folder.write("Copied.txt", replaced(goodFile, "name = Test Sprint", "name = My Sprint"));
    folder.write("Broken.txt", replaced(goodFile, "column = 1", "column = 9"));
    // A second file with the same contest name as Good.txt: it is reported, and not Good.txt.
    folder.write("Twin.txt", goodFile);
    // This file gives neither a contest nor an error, since only two errors are expected.
    folder.write("notes.md", "not a contest");

    const auto loaded = loadContestFolder(folder.path());
    ASSERT_EQ(loaded.contests.size(), 2u);
    EXPECT_EQ(loaded.contests[0].name, "My Sprint");
    EXPECT_EQ(loaded.contests[1].name, "Test Sprint");
    ASSERT_EQ(loaded.errors.size(), 2u);
    // The error names the file as Contests/ followed by its file name, whatever folder it was read
    // from.
    EXPECT_EQ(loaded.errors[0].rfind("ERROR: Contests/Broken.txt line 9:", 0), 0u) << loaded.errors[0];
    EXPECT_NE(loaded.errors[1].find("Contests/Twin.txt"), std::string::npos) << loaded.errors[1];
    EXPECT_NE(loaded.errors[1].find("already taken"), std::string::npos) << loaded.errors[1];
}

TEST(ContestFile, aMissingFolderGivesNoContestAndNoError)
{
    // A folder that does not exist is not an error; it gives an empty result.
    const auto loaded = loadContestFolder("/nonexistent/Contests");
    EXPECT_TRUE(loaded.contests.empty());
    EXPECT_TRUE(loaded.errors.empty());
}

TEST(ContestFile, theUsersFolderIsReadOverTheShippedOneFileByFile)
{
    test::TempFolder shipped;
    test::TempFolder user;
    shipped.write("Sprint.txt", goodFile);
    shipped.write("New.txt", replaced(goodFile, "name = Test Sprint", "name = New Sprint"));
    // Same file name as a shipped file: it replaces that file, so its points of 5 win.
    user.write("Sprint.txt", replaced(goodFile, "points = 2", "points = 5"));
    user.write("Own.txt", replaced(goodFile, "name = Test Sprint", "name = Own Sprint"));

    const auto loaded = loadContestFolders(shipped.path(), user.path());
    EXPECT_TRUE(loaded.errors.empty());
    // New from the shipped folder, Own from the user's, and one Test Sprint from the pair of
    // Sprint.txt files.
    ASSERT_EQ(loaded.contests.size(), 3u);
    EXPECT_EQ(loaded.contests[0].name, "New Sprint");
    EXPECT_EQ(loaded.contests[1].name, "Own Sprint");
    EXPECT_EQ(loaded.contests[2].name, "Test Sprint");
    EXPECT_EQ(loaded.contests[2].points, 5) << "the user's file of the same name is read in place of the shipped one";

    // Either folder may be missing.
    EXPECT_EQ(loadContestFolders(shipped.path(), "/nonexistent/Contests").contests.size(), 2u);
    EXPECT_EQ(loadContestFolders("/nonexistent/Contests", user.path()).contests.size(), 2u);
}

// With letters "TN", T reads as 0 and N as 9, so "5NN" gives 599 and "1TT" gives 100. Adding "AO"
// makes A read as 1 and O as 0, so "A2O" gives 120. Without them, "A2O" has no value. Lower case
// is accepted, and the leading zero of "073" is dropped, giving 73.
TEST(CutNumbers, lettersStandForDigits)
{
    const struct {
        const char* text;
        const char* letters;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"5NN", "TN", 599}, {"1TT", "TN", 100}, {"1tt", "TN", 100}, {"TT1", "TN", 1},   {"123", "TN", 123},
        {"A2O", "TNAO", 120}, {"A2O", "TN", std::nullopt},         {"NN", "TN", std::nullopt},
        {"", "TN", std::nullopt}, {"5N-", "TN", std::nullopt},       {"073", "TN", 73},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutNumberValue(c.text, c.letters), c.value) << c.text << " with " << c.letters;
    // Going the other way, 0 becomes T and 9 becomes N, while the 1 stays as it is.
    EXPECT_EQ(cutNumberText("1090"), "1TNT");
}

TEST(WpxPrefix, followsThePrefixRule)
{
    // A portable digit replaces the call's own digit, as in W1AW/4 giving W4, and /P or /QRP is
    // ignored. A prefix without a digit gets 0, as in DL/K1ABC giving DL0 and RAEM giving RA0.
    const std::pair<const char*, const char*> cases[] = {
        {"K1ABC", "K1"},     {"2E0XYZ", "2E0"},  {"JA1XYZ", "JA1"}, {"N8S", "N8"},      {"W1AW/4", "W4"},
        {"K1ABC/P", "K1"},   {"DL/K1ABC", "DL0"}, {"VP2E/K1ABC", "VP2"}, {"k1abc/qrp", "K1"}, {"RAEM", "RA0"},
    };
    for (auto [call, prefix] : cases)
        EXPECT_EQ(wpxPrefix(call), prefix) << call;
}

TEST(ContinentPoints, followTheContinentsAndCountriesOfBothStations)
{
    const struct {
        const char* call;
        const char* home;
        int points;
    } cases[] = {
        {"K1ABC", "K9OP", 0},      // one country
        {"VE3XYZ", "K9OP", 2},     // two countries of North America
        {"XE1ABC", "VE3XYZ", 2},   //
        {"F5ABC", "DL9OP", 1},     // two countries of Europe: no North American 2
        {"JA1XYZ", "K9OP", 3},     // another continent
        {"KH6ABC", "K9OP", 3},     // Hawaii lies in Oceania, its prefix letter notwithstanding
        {"KL7ABC", "W1AW", 2},     // Alaska counts as a country of its own
        {"EA8ABC", "EA1XYZ", 3},   // the Canary Islands are in Africa
        {"UA9ABC", "UA3XYZ", 3},   // Asiatic and European Russia
        {"RW0ABC", "RA3XYZ", 3},   // any letter after R
        {"RA3ABC/9", "UA3XYZ", 3}, // a portable digit moves the station
        {"W1AW/4", "K9OP", 0},     //
        {"DL/K1ABC", "DL9OP", 0},  // a prefix before the call says where it is
        {"K1ABC/VP9", "K9OP", 2},  // ... or after it
        {"k1abc/p", "K9OP", 0},    // letter case and /P change nothing
        {"2E0XYZ", "G4ABC", 0},    // digit-first prefixes
        {"GM4ABC", "G4ABC", 1},    // Scotland and England
        {"ZD8Z", "K9OP", 3},       // a prefix the table lacks: as from another continent
        {"DL1ABC", "ZD8Z", 3},     // the operator's own, too
        {"DL1ABC", "", 3},         // no operator call given
    };
    // Each case checks the QSO between call and home, and the message names both stations.
    for (const auto& c : cases)
        EXPECT_EQ(continentPoints(c.call, c.home), c.points) << c.call << " worked by " << c.home;
}

TEST(NorthAmerica, callsAreInsideOrOutsideAsTheirCountryLies)
{
    // The empty call counts as outside.
    const std::pair<const char*, bool> cases[] = {
        {"K1ABC", true},   {"KG5ABC", true},  {"KH6ABC", true},   {"KL7ABC", true}, {"VE3XYZ", true},
        {"XE1ABC", true},  {"AA1AA", true},   {"KP4ABC", true},   {"KH2ABC", false}, {"DL1ABC", false},
        {"DL/K1ABC", false}, {"K1ABC/VP9", true}, {"JA1XYZ", false}, {"", false},
    };
    for (auto [call, inside] : cases)
        EXPECT_EQ(isNorthAmerican(call), inside) << call;
}

TEST(ContinentPoints, aContestFileNamesTheRule)
{
    // "Continent" in any letter case selects the rule that continentPoints gives.
    const auto parsed = parseContestFile(replaced(goodFile, "points = 2", "points = Continent"), "Contests/T.txt");
    ASSERT_TRUE(parsed.contest) << parsed.error;
    EXPECT_EQ(qsoPoints(*parsed.contest, "JA1XYZ", "K9OP"), 3);
    EXPECT_EQ(qsoPoints(*parsed.contest, "W1AW", "K9OP"), 0);
    // A later number puts the fixed points back.
    const auto fixed =
        parseContestFile(replaced(goodFile, "points = 2", "points = continent\npoints = 2"), "Contests/T.txt");
    ASSERT_TRUE(fixed.contest) << fixed.error;
    EXPECT_EQ(qsoPoints(*fixed.contest, "JA1XYZ", "K9OP"), 2);
}

TEST(ClaimedScore, aShortLogAgainstTheScoreWorkedOutByHand)
{
    // Only points and multiplier are set; every other member keeps its default.
    auto contestWith = [](int points, MultiplierKind multiplier) {
        ContestDefinition c;
        c.points = points;
        c.multiplier = multiplier;
        return c;
    };
    // Five QSOs: one busted (not counted), one a dupe of K1ABC.
    const std::vector<ContestQso> log{{"K1ABC", true, "MA"},
                                      {"W2XYZ", true, "NY"},
                                      {"N3QQ", false, "PA"},
                                      {"K1ABC", true, "MA"},
                                      {"AA1K", true, "MA"}};
    const struct {
        int points;
        MultiplierKind multiplier;
        ClaimedScore expected;
    } cases[] = {
        {1, MultiplierKind::Field, {3, 2, 6}},  // 3 QSOs x MA, NY
        {2, MultiplierKind::Field, {6, 2, 12}}, // two points a QSO
        {2, MultiplierKind::None, {6, 0, 6}},   // no multipliers: the points alone
    };
    for (const auto& c : cases) {
        // The same home call, K9OP, is used for every case.
        const auto score = claimedScore(contestWith(c.points, c.multiplier), log, "K9OP");
        EXPECT_EQ(score.qsoPoints, c.expected.qsoPoints);
        EXPECT_EQ(score.multipliers, c.expected.multipliers);
        EXPECT_EQ(score.score, c.expected.score);
    }
    // With no multipliers, the line leaves out the multiplier part.
    EXPECT_EQ(claimedScoreLine(contestWith(1, MultiplierKind::Field), {3, 2, 6}),
              "  Claimed score: 6 (3 QSO points x 2 multipliers)");
    EXPECT_EQ(claimedScoreLine(contestWith(2, MultiplierKind::None), {6, 0, 6}), "  Claimed score: 6 (6 QSO points)");
}

} // namespace
} // namespace zpt::contest
