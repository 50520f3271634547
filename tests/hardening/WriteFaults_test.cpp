#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "engine/CallersToSend.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "hardening/FaultTools.h"
#include "pool/MemberImport.h"
#include "session/SessionLog.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// A program folder with its files as a previous run left them.
struct ProgramFolder {
    test::TempFolder folder;
    PathCatalogue paths{folder.path()};
    test::FakeWorld world;
    MainState state;
    MemberImport import{world.prompts, world.random};

    // The import window filled in, with `members` lines in the source member list.
    void chooseImport(int members, const std::string& poolSize)
    {
        std::vector<std::string> source{"Call,Name,Number"};
        for (int i = 0; i < members; ++i)
            source.push_back("K" + std::to_string(i) + "ABC,JOHN," + std::to_string(100 + i));
        writeLines(folder.file("members.csv"), source);
        ImportSetup setup;
        setup.contest = Contest::VexilZpt;
        setup.settingsPath = folder.file("ImportMembersRestart.rst");
        setup.powerListPath = folder.file("ARRL-DX-Powers.txt");
        import.setup(setup);
        import.activate();
        ImportChoices& c = import.choices();
        c.source = folder.file("members.csv");
        c.destination = folder.file("CallersSourceData.txt");
        c.numCallers = poolSize;
        c.pitchLimit = "50";
        c.minSpeed = "20";
        c.maxSpeed = "30";
        c.minVolume = "50";
        c.maxVolume = "60";
    }
};

// Something the program writes: how the folder looks before, the write that
// must fail, and what of the state must be as it was.
struct Writer {
    const char* name; // a test-name suffix: letters only
    const char* fileName;
    std::function<void(ProgramFolder&)> before;
    std::function<void(ProgramFolder&)> write;
    std::function<void(const ProgramFolder&, const MainState& earlier)> expectStateKept;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Writer& value, std::ostream* out)
{
    *out << value.name;
}

const std::vector<std::string> longCallers{
    "<D,K1ABC,JOHN,1234,-50,25,127,>", "<D,W1AW,BOB,7,30,28,200,>",   "<D,G4XYZ,SUE,99,0,40,50,>",
    "<D,DL1ABC,HANS,5,10,22,90,>",     "<D,VE3XY,ANN,321,-20,30,99,>",
};

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all{
        {"settingsFile", "ContestRestart.rst",
         [](ProgramFolder& f) { writeSettingsFile(f.paths[PathEntry::ContestRestart], {{"CONTEST", "Vexil ZPT"}}); },
         [](ProgramFolder& f) {
             writeSettingsFile(f.paths[PathEntry::ContestRestart],
                               {{"CONTEST", "ARRL DX CW"}, {"PADDING", std::string(200, 'x')}});
         },
         [](const ProgramFolder&, const MainState&) {}},
        {"callersToSend", "CallersToSendRestart.rst",
         [](ProgramFolder& f) {
             writeLines(f.paths[PathEntry::CallersSourceData], longCallers);
             drawCallers(f.state, f.paths, 2, f.world.prompts, f.world.random);
         },
         [](ProgramFolder& f) { drawCallers(f.state, f.paths, 5, f.world.prompts, f.world.random); },
         [](const ProgramFolder& f, const MainState& earlier) {
             EXPECT_EQ(f.state.callersToSend, earlier.callersToSend);
             EXPECT_EQ(f.state.callerMessages, earlier.callerMessages);
         }},
        // Saving the session log over the log saved before: the new QSOs stay unsaved.
        {"sessionLog", "K9OP-session.log",
         [](ProgramFolder& f) {
             f.world.dialogs.saveResult = f.folder.file("K9OP-session.log");
             f.state.sessionLog = {"Session started", "2026-12-15 0400 K1ABC        JOHN  1234   : OK"};
             f.state.unsavedQsos = true;
             ASSERT_EQ(saveSessionLog(f.state, f.paths, f.world.dialogs, f.world.prompts, f.world.clock),
                       SaveOutcome::Saved);
             f.state.sessionLog.push_back(std::string(120, 'Q'));
             f.state.unsavedQsos = true;
             f.state.logSaved = false;
         },
         [](ProgramFolder& f) {
             EXPECT_EQ(saveSessionLog(f.state, f.paths, f.world.dialogs, f.world.prompts, f.world.clock),
                       SaveOutcome::Failed);
         },
         [](const ProgramFolder& f, const MainState& earlier) {
             EXPECT_EQ(f.state.sessionLog, earlier.sessionLog);
             EXPECT_TRUE(f.state.unsavedQsos);
             EXPECT_FALSE(f.state.logSaved);
             EXPECT_TRUE(logNeedsSaving(f.state));
         }},
        // "Import" saving the pool over the one imported before: not to be taken into use.
        {"importedPool", "CallersSourceData.txt",
         [](ProgramFolder& f) {
             f.chooseImport(2, "5");
             f.import.process();
             ASSERT_TRUE(f.import.applyEnabled());
             f.chooseImport(40, "5");
         },
         [](ProgramFolder& f) { f.import.process(); },
         [](const ProgramFolder& f, const MainState&) {
             EXPECT_FALSE(f.import.applyEnabled());
             EXPECT_FALSE(f.import.outcome());
         }},
        // "Use as Callers" storing the window's choices: the window stays open and,
        // closed after that, takes nothing into use.
        {"importChoices", "ImportMembersRestart.rst",
         [](ProgramFolder& f) {
             f.chooseImport(2, "5");
             f.import.process();
             ASSERT_TRUE(f.import.useAsCallers());
             f.chooseImport(2, "1000");
             f.import.process();
             ASSERT_TRUE(f.import.applyEnabled());
         },
         [](ProgramFolder& f) { EXPECT_FALSE(f.import.useAsCallers()); },
         [](const ProgramFolder& f, const MainState&) { EXPECT_FALSE(f.import.outcome()); }},
    };
    return all;
}

struct WriteFaults : ::testing::TestWithParam<Writer> {
    ProgramFolder program;
    const Writer& writer = GetParam();
    std::string path = program.folder.file(writer.fileName);

    // Runs the write that must fail and checks that it said so, naming the file,
    // and lost nothing. A failure is said either by the FileError the window
    // boundary shows or, where the action goes on, by the error display itself.
    void expectReportedAndNothingLost()
    {
        const std::string earlierBytes = test::fileBytes(path);
        const std::vector<std::string> earlierEntries = test::folderEntries(program.folder.path());
        const MainState earlier = program.state;
        std::string report;
        try {
            writer.write(program);
            for (const auto& asked : program.world.prompts.asked)
                if (asked.kind == "error")
                    report = asked.text;
        } catch (const FileError& e) {
            report = e.what();
        }
        EXPECT_NE(report.find(writer.fileName), std::string::npos) << "reported: \"" << report << '"';
        EXPECT_EQ(test::fileBytes(path), earlierBytes);
        EXPECT_EQ(test::folderEntries(program.folder.path()), earlierEntries) << "a temporary file was left";
        writer.expectStateKept(program, earlier);
    }
};

TEST_P(WriteFaults, aFullDiskLeavesThePreviousFileAndStateAsTheyWere)
{
    writer.before(program);
    ASSERT_FALSE(test::fileBytes(path).empty());
    const test::FileSizeLimit fullDisk(64);
    expectReportedAndNothingLost();
}

TEST_P(WriteFaults, aReadOnlyProgramFolderLeavesThePreviousFileAndStateAsTheyWere)
{
    if (!test::ReadOnlyFolder::honoured())
        GTEST_SKIP() << "root writes into read-only folders; the full-disk case covers the failure path";
    writer.before(program);
    const test::ReadOnlyFolder readOnly(program.folder.path());
    expectReportedAndNothingLost();
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriteFaults, ::testing::ValuesIn(writers()),
                         [](const ::testing::TestParamInfo<Writer>& param) { return std::string(param.param.name); });

} // namespace
} // namespace zpt
