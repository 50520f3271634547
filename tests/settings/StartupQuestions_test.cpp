/*
 * Checks the questions asked at start-up about reusing the stored contest, operator, session and
 * caller pool, and the steps that follow from the answers. askStartupQuestions asks only about
 * items whose restart files exist and are usable, in a fixed order, through the prompt seam;
 * OtherStartupQuestions supplies the port reconnect answer and the session text. prepareSession
 * turns the answers into an ordered run of PrepareSteps, loading kept items from their files and
 * opening a window for the rest. It then clears every keep flag except keepContest, so a later
 * start asks again.
 */
#include <gtest/gtest.h>

#include "core/PathCatalogue.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "settings/StartupQuestions.h"

namespace zpt {
namespace {

constexpr const char* storedUser = "USERCALL=QX0Z\r\nUSERNAME=JOHN\r\nUSERNUMBER=1234\r\nUSERSTATEPROVINCE=PEI\r\n"
                                   "USERPITCH=600\r\nUSERSTONEVOL=50\r\nUSERSPEED=25\r\n";
constexpr const char* storedImport = "MEMBERS_SOURCE=/home/op/lists/members.csv\r\nSAVE_IMPORT_TO=/tmp/pool.txt\r\n"
                                     "NUM_CALLERS=20\r\nCALLERS_PITCH_LIMIT=100\r\nCALLERS_MIN_SPEED=20\r\n"
                                     "CALLERS_MAX_SPEED=30\r\nCALLERS_MIN_VOLUME=50\r\nCALLERS_MAX_VOLUME=100\r\n";

// In the expected operator summary the province is cut to its first two letters with a trailing
// blank, and the number also gets a trailing blank.
const std::string userSummary = "Call: QX0Z\r\nName: JOHN\r\nNumber: 1234 \r\nStateProvince: PE \r\nPitch: 600\r\n"
                                "STone Level: 50\r\nSpeed: 25\r\n";
// In the pool summary only the file name of the source follows "...\", and the last line has no
// line end.
const std::string poolText = "Source: ...\\members.csv \r\nCaller Data: \r\nPool size: 20\r\nPitch Limit: 100\r\n"
                             "Speed Range: 20-30\r\nVolume Range: 50-100";

// PathCatalogue finds the restart files inside the temporary folder; order records which of the
// other questions ran.
struct StartupQuestionsFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    PathCatalogue paths{folder.path()};
    std::vector<std::string> order;

    // The reconnect hook always answers yes and records its name; the session hook ignores its
    // argument and returns fixed text, which the session question then shows.
    OtherStartupQuestions others()
    {
        return OtherStartupQuestions{
            [this] {
                order.push_back("reconnect");
                return true;
            },
            [this](std::size_t) -> std::optional<std::string> { return std::string("10 minutes "); },
        };
    }
};

TEST_F(StartupQuestionsFixture, noStoredFilesAsksNothing)
{
    const StartupAnswers a = askStartupQuestions(paths, "Vexil ZPT", prompts, OtherStartupQuestions{});
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_FALSE(a.keepContest || a.reconnectPort || a.keepOperator || a.keepSession || a.keepPool);
}

TEST_F(StartupQuestionsFixture, asksEachStoredItemWithItsTitleAndSummaryInOrder)
{
    folder.write("ContestRestart.rst", "CONTEST_NAME=ARRL DX CW\r\n");
    folder.write("UserRestart.rst", storedUser);
    folder.write("ConfigRestart.rst", "SESSION_DURATION=10\r\n");
    folder.write("ImportMembersRestart.rst", storedImport);
    // Answers are used in question order: contest yes, operator no, session yes, pool yes.
    prompts.answers = {true, false, true, true};

    const StartupAnswers a = askStartupQuestions(paths, "ARRL DX CW", prompts, others());

    ASSERT_EQ(prompts.asked.size(), 4u);
    EXPECT_EQ(prompts.asked[0].title, "Current Contest");
    // The contest and operator texts put a blank before the line break; the session text does not.
    EXPECT_EQ(prompts.asked[0].text, "Continue using \r\nARRL DX CW");
    EXPECT_EQ(prompts.asked[1].title, "Current User Information");
    EXPECT_EQ(prompts.asked[1].text, "Continue using \r\n" + userSummary);
    EXPECT_EQ(prompts.asked[2].title, "Current Session Information");
    EXPECT_EQ(prompts.asked[2].text, "Continue using\r\n10 minutes ");
    EXPECT_EQ(prompts.asked[3].title, "Current Caller Pool");
    EXPECT_EQ(prompts.asked[3].text, "Continue using \r\n" + poolText);
    for (const auto& p : prompts.asked)
        EXPECT_EQ(p.kind, "question");
    // The reconnect hook ran once without taking one of the four prompt answers, and its yes
    // becomes reconnectPort.
    EXPECT_EQ(order, (std::vector<std::string>{"reconnect"}));
    EXPECT_TRUE(a.keepContest);
    EXPECT_TRUE(a.reconnectPort);
    EXPECT_FALSE(a.keepOperator);
    EXPECT_TRUE(a.keepSession);
    EXPECT_TRUE(a.keepPool);
}

TEST_F(StartupQuestionsFixture, theOperatorIsOfferedOnlyWithWhatTheContestsExchangeNeedsAndNothingIsReported)
{
    struct Case {
        const char* contest;
        const char* file;
        bool asked;
    };
    // For Vexil ZPT the operator question needs a call, a name and a number; a blank call or a
    // missing name or number skips it, and keepOperator stays false. The contest name matches
    // without regard to case.
    const Case cases[] = {
        {"Vexil ZPT", "USERCALL=QX0Z\r\nUSERNAME=JOHN\r\nUSERNUMBER=1\r\n", true},
        {"Vexil ZPT", "USERCALL=\r\nUSERNAME=JOHN\r\nUSERNUMBER=1\r\n", false},
        {"Vexil ZPT", "USERCALL=QX0Z\r\nUSERNUMBER=1\r\n", false},
        {"Vexil ZPT", "USERCALL=QX0Z\r\nUSERNAME=JOHN\r\nUSERSTATEPROVINCE=TX\r\n", false},
        {"Vexil ZPT", "", false},
        // An ARRL DX CW operator is no club member: call and state or province suffice.
        {"ARRL DX CW", "USERCALL=QX0Z\r\nUSERSTATEPROVINCE=TX\r\n", true},
        {"ARRL DX CW", "USERCALL=QX0Z\r\nUSERNAME=JOHN\r\nUSERNUMBER=1\r\n", false},
        {"ARRL DX CW", "USERSTATEPROVINCE=TX\r\n", false},
        {"arrl dx cw", "USERCALL=QX0Z\r\nUSERSTATEPROVINCE=TX\r\n", true},
    };
    for (const auto& c : cases) {
        prompts.asked.clear();
        folder.write("UserRestart.rst", c.file);
        // One yes is queued each time and is used only when the question is asked.
        prompts.answers = {true};
        const StartupAnswers a = askStartupQuestions(paths, c.contest, prompts, OtherStartupQuestions{});
        ASSERT_EQ(prompts.asked.size(), c.asked ? 1u : 0u) << c.contest << ": " << c.file;
        if (c.asked) {
            EXPECT_EQ(prompts.asked[0].kind, "question");
            EXPECT_EQ(prompts.asked[0].title, "Current User Information");
        }
        EXPECT_EQ(a.keepOperator, c.asked) << c.contest << ": " << c.file;
    }
}

TEST_F(StartupQuestionsFixture, poolSummaryNeedsASourceNameAndEveryRangeValue)
{
    const std::string path = folder.file("ImportMembersRestart.rst");
    struct Case {
        const char* source;
        bool usable;
        const char* firstLine;
    };
    // A source path with backslashes, slashes or no separator at all is reduced to its last part
    // after "...\"; a path ending in a separator has no file name, so no summary is given.
    const Case cases[] = {
        {"MEMBERS_SOURCE=C:\\Lists\\members.csv\r\n", true, "Source: ...\\members.csv \r\n"},
        {"MEMBERS_SOURCE=/home/op/members.csv\r\n", true, "Source: ...\\members.csv \r\n"},
        {"MEMBERS_SOURCE=members.csv\r\n", true, "Source: ...\\members.csv \r\n"},
        {"MEMBERS_SOURCE=/home/op/\r\n", false, ""},
        {"", false, ""},
    };
    const std::string ranges = "NUM_CALLERS=20\r\nCALLERS_PITCH_LIMIT=100\r\nCALLERS_MIN_SPEED=20\r\n"
                               "CALLERS_MAX_SPEED=30\r\nCALLERS_MIN_VOLUME=50\r\nCALLERS_MAX_VOLUME=100\r\n";
    for (const auto& c : cases) {
        folder.write("ImportMembersRestart.rst", c.source + ranges);
        const auto summary = poolSummary(path, 200);
        ASSERT_EQ(summary.has_value(), c.usable) << c.source;
        if (summary) {
            EXPECT_EQ(summary->substr(0, std::string(c.firstLine).size()), c.firstLine);
        }
    }
    // The later, empty NUM_CALLERS line leaves a range value blank, so no summary is given.
    folder.write("ImportMembersRestart.rst", std::string("MEMBERS_SOURCE=/a/m.csv\r\n") + ranges + "NUM_CALLERS=\r\n");
    EXPECT_FALSE(poolSummary(path, 200));
    folder.write("ImportMembersRestart.rst", std::string("MEMBERS_SOURCE=/a/m.csv\r\n") + ranges);
    // A limit of 30 cuts inside the second line: the 20 characters of the first line, counting its
    // blank and CR LF, plus the first ten of "Caller Data".
    EXPECT_EQ(poolSummary(path, 30), std::string("Source: ...\\m.csv \r\nCaller Dat"));
}

TEST_F(StartupQuestionsFixture, summariesAreCutAtTheirLength)
{
    folder.write("UserRestart.rst", storedUser);
    // From this file both contests give the same operator summary.
    EXPECT_EQ(operatorSummary(folder.file("UserRestart.rst"), Contest::VexilZpt, 400), userSummary);
    EXPECT_EQ(operatorSummary(folder.file("UserRestart.rst"), Contest::ArrlDxCw, 400), userSummary);
    // A limit of 10 keeps exactly the first line without its line end.
    EXPECT_EQ(operatorSummary(folder.file("UserRestart.rst"), Contest::VexilZpt, 10), std::string("Call: QX0Z"));
    // Building the summaries on their own asks no question.
    EXPECT_TRUE(prompts.asked.empty());
}

// Each step only records its name in ran; changeContest also returns contestApplied as its result.
struct PrepareFixture : ::testing::Test {
    std::vector<std::string> ran;
    bool contestApplied = false;
    PrepareSteps steps()
    {
        auto step = [this](const char* name) { return [this, name] { ran.push_back(name); }; };
        auto change = [this] {
            ran.push_back("changeContest");
            return contestApplied;
        };
        // The arguments are positional, so this order must match the PrepareSteps members, or the
        // names recorded would not belong to the steps that ran.
        return PrepareSteps{step("connect"),     step("applyContest"), change,
                            step("loadProfile"), step("setupUser"),    step("loadSession"),
                            step("configSession"), step("import"), step("storedCallers")};
    }
};

TEST_F(PrepareFixture, answersChooseBetweenStoredValuesAndWindowsAtTheFirstStartOnly)
{
    StartupAnswers a;
    a.reconnectPort = a.keepContest = a.keepOperator = a.keepSession = true;
    // First start with everything but the pool kept: reconnect, apply the kept contest, load the
    // operator and session from their files, then import because the pool was not kept.
    prepareSession(a, true, steps());
    EXPECT_EQ(ran, (std::vector<std::string>{"connect", "applyContest", "loadProfile", "loadSession", "import"}));
    EXPECT_TRUE(a.keepContest);
    EXPECT_FALSE(a.reconnectPort || a.keepOperator || a.keepSession || a.keepPool);

    ran.clear();
    // With the flags now cleared, a second call opens the operator and session windows, but the
    // contest is still applied without being asked for again.
    prepareSession(a, true, steps());
    EXPECT_EQ(ran, (std::vector<std::string>{"applyContest", "setupUser", "configSession", "import"}));
}

TEST_F(PrepareFixture, nothingKeptOpensEveryWindow)
{
    StartupAnswers a;
    // With no contest kept the change window opens; since it reports no change, the operator,
    // session and import windows follow, and keepContest is set afterwards.
    EXPECT_TRUE(prepareSession(a, true, steps()));
    EXPECT_EQ(ran, (std::vector<std::string>{"changeContest", "setupUser", "configSession", "import"}))
        << "the contest selection was cancelled";
    EXPECT_TRUE(a.keepContest);
}

TEST_F(PrepareFixture, anAppliedContestHasAskedForEverythingElseOnceAlready)
{
    // The contest change shows the pool, session and operator windows itself;
    // a kept item is still loaded from its file, which opens no window.
    struct Case {
        bool keepOperator;
        bool keepSession;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {false, false, {"changeContest"}},
        {true, false, {"changeContest", "loadProfile"}},
        {true, true, {"changeContest", "loadProfile", "loadSession"}},
    };
    // An applied change has already shown its windows, so only loads of kept items follow;
    // afterwards every keep flag but keepContest is cleared, keepPool included.
    contestApplied = true;
    for (const auto& c : cases) {
        StartupAnswers a;
        a.keepOperator = c.keepOperator;
        a.keepSession = c.keepSession;
        a.keepPool = true;
        ran.clear();
        EXPECT_TRUE(prepareSession(a, true, steps())) << "the pool was asked for by the contest change";
        EXPECT_EQ(ran, c.ran);
        EXPECT_TRUE(a.keepContest);
        EXPECT_FALSE(a.keepOperator || a.keepSession || a.keepPool);
    }
}

TEST_F(PrepareFixture, keptContestAndPoolGoOnWithTheStoredCallersAtTheFirstStart)
{
    struct Case {
        bool keepContest;
        bool keepPool;
        bool storedCallers;
        bool imports;
    };
    // The stored callers are reused only when contest and pool are both kept and callers are
    // stored; otherwise the run ends with the import and the call returns true.
    const Case cases[] = {
        {true, true, true, false},
        {true, true, false, true},  // nothing stored to go on with
        {false, true, true, true},  // the pool may belong to another contest
        {true, false, true, true},
    };
    for (const auto& c : cases) {
        StartupAnswers a;
        a.keepContest = c.keepContest;
        a.keepPool = c.keepPool;
        ran.clear();
        EXPECT_EQ(prepareSession(a, c.storedCallers, steps()), c.imports);
        EXPECT_EQ(ran.back(), c.imports ? "import" : "storedCallers") << c.keepContest << c.keepPool << c.storedCallers;
        // keepPool is cleared either way, so the second call always ends with the import.
        EXPECT_FALSE(a.keepPool);
        ran.clear();
        prepareSession(a, c.storedCallers, steps());
        EXPECT_EQ(ran.back(), "import"); // later starts always offer the import
    }
}

} // namespace
} // namespace zpt
