#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "app/Trainer.h"
#include "engine/CallersToSend.h"
#include "engine/OperatorProfile.h"
#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "hardening/FaultTools.h"
#include "pool/MemberImport.h"
#include "pool/PoolFile.h"
#include "session/LogViewer.h"
#include "settings/SettingsFile.h"
#include "softkeyer/KeyerState.h"

namespace zpt {
namespace {

// A reader of outside input, given the program folder and the file the user or
// the program put in its place.
struct Reader {
    const char* name; // a test-name suffix: letters only
    const char* fileName;
    std::function<void(const std::string& folder, const std::string& path)> read;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Reader& value, std::ostream* out)
{
    *out << value.name;
}

void readAsUserSettings(const std::string&, const std::string& path)
{
    std::string call;
    readSettingsFile(path, {{"USERCALL", [&](const std::string& v) { call = v; }}});
}

void startTrainer(const std::string& folder, const std::string&)
{
    test::FakeWorld world;
    Trainer trainer(folder, TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer, world.clock,
                                         world.sequencer, world.random});
    trainer.formCreate();
}

void loadProfile(const std::string&, const std::string& path)
{
    OperatorProfile profile;
    loadOperatorProfile(profile, path);
    EXPECT_LE(profile.operatorCall.size(), 12u);
    EXPECT_LE(profile.cqText.size(), 100u);
    EXPECT_LE(profile.preparedExchange.size(), 116u);
}

// The pool as the import left it, drawn from as a session starts.
void drawFromPool(const std::string& folder, const std::string&)
{
    test::FakeWorld world;
    MainState state;
    const PathCatalogue paths(folder);
    if (drawCallers(state, paths, 50, world.prompts, world.random)) {
        EXPECT_LE(state.callersToSend.size(), 50u);
        EXPECT_EQ(readLines(paths[PathEntry::CallersToSendRestart]), state.callersToSend);
    }
}

// The software keyer's own levels file, read as the keyer starts.
void startSoftKeyer(const std::string&, const std::string& path)
{
    const softkeyer::KeyerState state(path);
    EXPECT_TRUE(state.top() >= 0 && state.top() <= 255);
    EXPECT_TRUE(state.bottom() >= 0 && state.bottom() <= 255);
    EXPECT_TRUE(state.edgeMs() >= 2 && state.edgeMs() <= 8);
}

// The import window's "Import" with the file as its source: either a message
// saying what is wrong, or a pool the draw can use, saved as shown.
void importMembers(Contest contest, const std::string& folder, const std::string& path)
{
    test::FakeWorld world;
    writeLines(folder + "/ARRL-DX-Powers.txt", {"100", "KW"});
    MemberImport import(world.prompts, world.random);
    ImportSetup setup;
    setup.contest = contest;
    setup.settingsPath = folder + "/ImportMembersRestart.rst";
    setup.powerListPath = folder + "/ARRL-DX-Powers.txt";
    import.setup(setup);
    import.activate();
    ImportChoices& c = import.choices();
    c.source = path;
    c.destination = folder + "/CallersSourceData.txt";
    c.numCallers = "20";
    c.pitchLimit = "50";
    c.minSpeed = "20";
    c.maxSpeed = "30";
    c.minVolume = "50";
    c.maxVolume = "60";
    import.process();
    if (!world.prompts.asked.empty()) {
        const auto& said = world.prompts.asked.front();
        if (said.kind != "error") { // the error display puts its own heading above the text
            EXPECT_EQ(said.text.rfind("ERROR:", 0), 0u) << said.text;
        }
        EXPECT_FALSE(import.applyEnabled());
        return;
    }
    EXPECT_EQ(readLines(c.destination), import.results());
    for (const auto& line : import.results())
        EXPECT_TRUE(line.size() <= pool::lineReadLimit && pool::readPoolLine(line)) << line;
}

void importClubMembers(const std::string& folder, const std::string& path)
{
    importMembers(Contest::VexilZpt, folder, path);
}

void importSuperCheckPartial(const std::string& folder, const std::string& path)
{
    importMembers(Contest::ArrlDxCw, folder, path);
}

void readPowers(const std::string&, const std::string& path)
{
    for (const auto& power : readPowerList(path))
        EXPECT_TRUE(!power.empty() && power.size() <= 5) << power;
}

// Scores > View a Previous Log with the file chosen, then its errors only.
void viewLogFile(const std::string& folder, const std::string& path)
{
    test::FakeWorld world;
    world.dialogs.openResult = path;
    const PathCatalogue paths(folder);
    viewPreviousLog(MainState{}, paths, world.dialogs);
    for (const auto& line : filterLog(world.dialogs.viewedLines, LogFilter::ErrorsOnly))
        EXPECT_NE(line.find(errorMarker), std::string::npos);
}

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all{
        {"settingsKeys", "UserRestart.rst", readAsUserSettings},
        {"settingsList", "ConfigRestart.rst", [](const std::string&, const std::string& p) { readSettingsPairs(p); }},
        {"callersToSendAtStartUp", "CallersToSendRestart.rst", startTrainer},
        {"operatorProfile", "UserRestart.rst", loadProfile},
        {"poolDraw", "CallersSourceData.txt", drawFromPool},
        {"softKeyerLevels", softkeyer::KeyerState::fileName, startSoftKeyer},
        {"logViewer", "previous.log", viewLogFile},
        {"memberListImport", "members.csv", importClubMembers},
        {"superCheckPartialImport", "MASTER.SCP", importSuperCheckPartial},
        {"powerList", "ARRL-DX-Powers.txt", readPowers},
    };
    return all;
}

// Runs the reader; a FileError is a fine answer when it names the file, anything
// else escaping is a fault.
void expectSensible(const Reader& reader, const std::string& folder, const std::string& path)
{
    try {
        reader.read(folder, path);
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(reader.fileName), std::string::npos) << e.what();
    }
}

struct HostileFiles : ::testing::TestWithParam<Reader> {
    test::TempFolder folder;
    const Reader& reader = GetParam();
    const std::string path = folder.file(reader.fileName);
};

TEST_P(HostileFiles, emptyGarbageAndBinaryFilesAreReadWithoutHarm)
{
    const std::pair<const char*, std::string> contents[] = {
        {"empty", ""},
        {"only line ends", "\r\n\n\r\r\n"},
        {"equals signs", "=\r\n==\r\n===A===B===\r\n"},
        {"garbage", test::garbageText(64 * 1024, 7)},
        {"binary", test::binaryBytes(64 * 1024, 11)},
        {"NULs", std::string(4096, '\0')},
        {"one long line", std::string(1 << 20, 'K')},
    };
    for (const auto& [what, bytes] : contents) {
        SCOPED_TRACE(what);
        folder.write(reader.fileName, bytes);
        expectSensible(reader, folder.path(), path);
    }
}

TEST_P(HostileFiles, aFolderOrAPipeInPlaceOfTheFileNeitherCrashesNorHangs)
{
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    expectSensible(reader, folder.path(), path);
    ::rmdir(path.c_str());

    // Opening a pipe that nobody writes to would wait for ever.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    expectSensible(reader, folder.path(), path);
}

// 100 MB, made at run time: one file of long lines, one without a line end.
TEST_P(HostileFiles, hugeFilesAreReadWithoutCrashOrHang)
{
    constexpr std::size_t huge = 100u << 20;
    std::string junk = test::garbageText(1000, 3);
    std::erase_if(junk, [](char c) { return c == '\r' || c == '\n'; });
    for (const std::string& block : {"USERCALL=K1ABC\r\n" + junk + "\n", std::string("USERCALL=K1ABC")}) {
        test::writeRepeated(path, block, huge);
        expectSensible(reader, folder.path(), path);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, HostileFiles, ::testing::ValuesIn(readers()),
                         [](const ::testing::TestParamInfo<Reader>& param) { return std::string(param.param.name); });

TEST(TextFileReading, onlyRegularFilesAreRead)
{
    test::TempFolder folder;
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero"), folder.path()}) {
        try {
            readWholeFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace zpt
