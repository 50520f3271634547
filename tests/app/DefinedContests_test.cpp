#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "contest/ContestDefinition.h"
#include "core/DataFolder.h"
#include "core/PathCatalogue.h"
#include "core/TextFile.h"
#include "engine/ContestJudge.h"
#include "session/History.h"
#include "session/SessionLog.h"
#include "settings/ContestSelection.h"
#include "app/TrainerFixture.h"

namespace zpt {
namespace {

namespace fs = std::filesystem;

// A trainer on the fake seams, created as the main window creates it.
std::unique_ptr<Trainer> createdTrainer(const std::string& folder, test::FakeWorld& world,
                                        const std::string& shippedFolder = {})
{
    auto trainer = std::make_unique<Trainer>(folder,
                                             TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer,
                                                          world.clock, world.sequencer, world.random},
                                             shippedFolder);
    trainer->formCreate();
    return trainer;
}

// A program folder holding a shipped contest, a copy of it under a new name and
// a broken file, as a user who edits the Contests folder leaves it.
struct DefinedContestsTest : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    std::unique_ptr<Trainer> trainer;

    DefinedContestsTest()
    {
        fs::create_directory(folder.file("Contests"));
        const std::string cwt = readWholeFile(ZPT_SOURCE_DIR "/data/Contests/CWT.txt");
        folder.write("Contests/CWT.txt", cwt);
        std::string copy = cwt;
        copy.replace(copy.find("name = CWT"), 10, "name = CWT Practice");
        folder.write("Contests/CWT-Practice.txt", copy);
        folder.write("Contests/Broken.txt", "name = Broken\nlog folder = B\npoints = lots\n");
        trainer = createdTrainer(folder.path(), world);
    }
    ~DefinedContestsTest() override { contest::catalogue().replace({}); }
};

TEST_F(DefinedContestsTest, theContestWindowListsEveryLoadedContestAndABrokenFileIsNamed)
{
    // The files in name order: "CWT-Practice.txt" sorts before "CWT.txt".
    EXPECT_EQ(contestItems(), (std::vector<std::string>{vexilContestName, arrlContestName, "CWT Practice", "CWT"}));
    ASSERT_FALSE(world.prompts.asked.empty());
    const std::string& message = world.prompts.asked.front().text;
    EXPECT_EQ(message.rfind("ERROR: Contests/Broken.txt line 3: points are a whole number", 0), 0u) << message;
}

TEST_F(DefinedContestsTest, theWindowAndTheLogFollowTheChosenContest)
{
    trainer->state().contestName = "CWT Practice";
    trainer->applyContestToWindow();
    EXPECT_EQ(world.view.captions.f6Button, "F6 - NAME?");
    EXPECT_EQ(world.view.captions.columns[3], "Sent Name");
    EXPECT_EQ(world.view.captions.columns[7], "Rcvd NR");

    const std::string logs = logFolderFor(trainer->paths(), trainer->state());
    EXPECT_EQ(logs, trainer->paths()[PathEntry::LogsDir] + "/CWT-Logs");
    EXPECT_TRUE(directoryExists(logs));

    // The built-in contests keep their captions and folders.
    trainer->state().contestName = arrlContestName;
    trainer->applyContestToWindow();
    EXPECT_EQ(world.view.captions.f6Button, "F6 - RST?");
    EXPECT_EQ(logFolderFor(trainer->paths(), trainer->state()), trainer->paths()[PathEntry::ArrlDxLogsDir]);
}

// A whole session in a contest defined by a file, worked through the trainer's
// keys on the fake clock: the prefix contest, worked from North America.
struct FileContestSession : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    std::unique_ptr<Trainer> trainer;

    FileContestSession()
    {
        fs::create_directory(folder.file("Contests"));
        folder.write("Contests/CQ-WPX-CW.txt", readWholeFile(ZPT_SOURCE_DIR "/data/Contests/CQ-WPX-CW.txt"));
        trainer = createdTrainer(folder.path(), world);
        test::givePlainOperator(*trainer);
        MainState& state = trainer->state();
        state.profile.operatorCall = "K9OP";
        state.profile.cqText = "CQ TEST";
        state.profile.tuText = "TU";
        state.contestName = "CQ WPX CW";
        state.contest = contestFromName(state.contestName);
        applyContestExchange(state);
        state.callersToSend = {"K1ABC,5NN,12,", "DL1ABC,5NN,1TT,", "VE3XYZ,5NN,7,"};
        state.callerMessages = {"<D,K1ABC,5NN,12,600,25,200,>", "<D,DL1ABC,5NN,1TT,700,28,180,>",
                                "<D,VE3XYZ,5NN,7,500,22,160,>"};
        state.openEnded = false;
        state.sessionMinutes = 1;
    }
    ~FileContestSession() override { contest::catalogue().replace({}); }

    // The call with Enter sends the exchange; the whole entry with Enter logs the QSO.
    void work(const std::string& call, const std::string& entry)
    {
        world.view.entry = call;
        trainer->flow().keyEnter();
        world.view.entry = entry;
        trainer->flow().keyEnter();
    }
};

TEST_F(FileContestSession, callersAreWorkedJudgedScoredAndTheLogLandsInTheContestsFolder)
{
    trainer->startSession();
    ASSERT_EQ(trainer->phase(), SessionPhase::Started);
    trainer->flow().keyF1();
    EXPECT_EQ(trainer->state().profile.callerCall, "K1ABC");
    world.keyer.sent.clear();
    world.view.entry = "K1ABC";
    trainer->flow().keyEnter();
    // A call alone is answered with the exchange, the operator's first serial in it.
    EXPECT_EQ(trainer->state().profile.exchangeText, "5NN {serial}");
    ASSERT_FALSE(world.keyer.commands().empty());
    EXPECT_NE(world.keyer.commands().front().find("K1ABC 5NN 1"), std::string::npos) << world.keyer.commands().front();
    // The report is never needed, so a call alone already holds exchange 1.
    EXPECT_EQ(classifyEntryFor("K1ABC", trainer->state()), EntryClass::CallAndExchange1);
    world.view.entry = "K1ABC 12";
    trainer->flow().keyEnter();
    work("DL1ABC", "dl1abc 5nn 100"); // sent cut as 1TT
    work("VE3XYZ", "VE3XYZ 8");       // busted: sent 7
    EXPECT_EQ(world.view.rows.size(), 3u);
    // One country 0 points, Europe 3, the bust none: 3 points x the prefixes K1 and DL1.
    EXPECT_NE(world.view.liveScore.find("Score: 6"), std::string::npos) << world.view.liveScore;

    for (int i = 0; i < 60; ++i)
        trainer->sessionTick();
    ASSERT_EQ(trainer->phase(), SessionPhase::Over);
    const auto& log = trainer->state().sessionLog;
    EXPECT_EQ(log.back(), "  Claimed score: 6 (3 QSO points x 2 multipliers)");
    std::vector<std::string> qsoLines;
    for (const auto& line : log)
        if (line.rfind("2026-", 0) == 0)
            qsoLines.push_back(line);
    ASSERT_EQ(qsoLines.size(), 3u);
    EXPECT_NE(qsoLines[0].find("K1ABC"), std::string::npos);
    EXPECT_NE(qsoLines[2].find("7*"), std::string::npos) << qsoLines[2];

    const auto qsos = trainer->practice().history()->qsos({});
    ASSERT_EQ(qsos.size(), 3u);
    EXPECT_EQ(qsos[0].points, 0);
    EXPECT_EQ(qsos[1].points, 3);
    EXPECT_EQ(qsos[2].points, 0);
    EXPECT_TRUE(qsos[0].perfect() && qsos[1].perfect());
    EXPECT_FALSE(qsos[2].perfect());
    const auto sessions = trainer->practice().history()->sessions({});
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].claimedScore, 6);

    const std::string logs = folder.file("ZPT-Simulator-Logs/WPX-CW-Logs");
    const std::string name = proposedLogFileName("K9OP", world.clock.localNow());
    world.dialogs.saveResult = logs + "/" + name;
    world.dialogs.opened.clear();
    trainer->saveCurrentSessionLog();
    EXPECT_EQ(world.dialogs.opened, (std::vector<std::string>{"Save:" + logs + "|" + name}));
    const std::string saved = readWholeFile(logs + "/" + name);
    EXPECT_NE(saved.find("  Claimed score: 6 (3 QSO points x 2 multipliers)\r\n"), std::string::npos);
}

// An installed program: the contests it ships lie in share/zpt-simulator beside
// bin/, the user's own in the user's data folder, which an older version filled.
struct InstalledContests : ::testing::Test {
    test::TempFolder root;
    test::FakeWorld world;
    DataFolder data;

    InstalledContests()
    {
        fs::create_directories(root.file("usr/bin"));
        const std::string shipped = root.file("usr/share/zpt-simulator/Contests");
        fs::create_directories(shipped);
        for (const auto& entry : fs::directory_iterator(ZPT_SOURCE_DIR "/data/Contests"))
            fs::copy_file(entry.path(), shipped + "/" + entry.path().filename().string());
        data = chooseDataFolder(DataFolderFacts{root.file("usr/bin"), false, root.file("home/data"), root.path()});
        prepareDataFolder(data);
        ::chmod(shipped.c_str(), 0555);
    }
    ~InstalledContests() override
    {
        ::chmod(root.file("usr/share/zpt-simulator/Contests").c_str(), 0755);
        contest::catalogue().replace({});
    }

    std::vector<std::string> listedAtStart()
    {
        createdTrainer(data.path, world, data.shippedFolder);
        return contestItems();
    }
};

TEST_F(InstalledContests, theShippedContestsTheUsersOwnAndThoseOfANewerVersionAreListed)
{
    ASSERT_TRUE(data.installed);
    const std::string userContests = data.path + "/Contests";
    ASSERT_TRUE(fs::exists(userContests + "/CWT.txt")) << "the user's folder was filled from the shipped files";
    // The folder was filled by a version that did not ship the prefix contest yet.
    fs::remove(userContests + "/CQ-WPX-CW.txt");
    // The user's own contest, and the user's edit of a shipped one.
    const auto renamed = [&](const std::string& file, const std::string& from, const std::string& to) {
        std::string text = readWholeFile(userContests + "/" + file);
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string user = "home/data/ZPT-Simulator/Contests/";
    root.write(user + "My-CWT.txt", renamed("CWT.txt", "name = CWT", "name = CWT Practice"));
    root.write(user + "SST.txt", renamed("SST.txt", "name = SST", "name = SST Slow"));

    EXPECT_EQ(listedAtStart(),
              (std::vector<std::string>{vexilContestName, arrlContestName, "ARRL Field Day", "ARRL Sweepstakes CW",
                                        "CQ WPX CW", "CWT", "CWT Practice", "NAQP CW", "SST Slow"}));
    EXPECT_TRUE(world.prompts.asked.empty()) << world.prompts.asked.front().text;
}

TEST_F(InstalledContests, aPortableFolderReadsItsOwnContestsAlone)
{
    const std::string portable = root.file("portable");
    fs::create_directories(portable + "/Contests");
    fs::copy_file(ZPT_SOURCE_DIR "/data/Contests/CWT.txt", portable + "/Contests/CWT.txt");
    data = chooseDataFolder(DataFolderFacts{portable, true, root.file("home/data"), root.path()});
    ASSERT_FALSE(data.installed);
    EXPECT_EQ(listedAtStart(), (std::vector<std::string>{vexilContestName, arrlContestName, "CWT"}));
}

} // namespace
} // namespace zpt
