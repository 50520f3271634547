/*
 * Checks the session choices on their way from the five-key restart file to the configuration
 * window and then to the main state. Writing and reading must agree on key order and on YES/NO
 * values. Loading changes only what the file names, and greys the bonus box for Contest::ArrlDxCw.
 * The text summary is cut to a given length, taking the choices over derives the countdown from
 * the minutes, and a session with neither a length nor an open end is refused.
 */
#include <gtest/gtest.h>

#include "fakes/TempFolder.h"
#include "settings/SessionConfig.h"

namespace zpt {
namespace {

struct SessionConfigTest : ::testing::Test {
    test::TempFolder folder;
    // The path is built from the folder member declared just above, so these two members must stay
    // in this order.
    std::string path = folder.file("ConfigRestart.rst");
};

TEST_F(SessionConfigTest, writesTheFiveKeysInTheirOrderAndReadsThemBack)
{
    // The aggregate order is duration, openEnded, randomCallers, prefillBonus, rubberClock,
    // matching the key order in the expected text: 30, NO, YES, NO, YES.
    SessionConfig c{"30", false, true, false, true};
    writeSessionConfig(path, c);
    EXPECT_EQ(folder.read("ConfigRestart.rst"),
              "SESSION_DURATION=30\r\nOPEN_ENDED=NO\r\nRANDOM_CALLERS=YES\r\nPREFILL_BONUS=NO\r\nRUBBER_CLOCK=YES\r\n");
    // Starting from empty controls shows that every value checked below came from the file.
    const auto shown = loadConfigControls(path, Contest::VexilZpt, {});
    EXPECT_EQ(shown.config.duration, "30");
    EXPECT_FALSE(shown.config.openEnded);
    EXPECT_TRUE(shown.config.randomCallers);
    EXPECT_FALSE(shown.config.prefillBonus);
    EXPECT_TRUE(shown.config.rubberClock);
    EXPECT_TRUE(shown.prefillBonusEnabled);
    const auto read = readSessionConfig(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->duration, "30");
    EXPECT_TRUE(read->randomCallers && read->rubberClock);
}

TEST_F(SessionConfigTest, anEmptyDurationIsStoredAsAnEmptyValue)
{
    writeSessionConfig(path, SessionConfig{"", true, false, false, false});
    // Only the first 19 characters are compared: the 17 of the key and its "=", then CR LF with no
    // value between them.
    EXPECT_EQ(folder.read("ConfigRestart.rst").substr(0, 19), "SESSION_DURATION=\r\n");
}

TEST_F(SessionConfigTest, aStoredLengthSelectsItsItemOnlyWhenItIsOffered)
{
    // A length missing from the window's list, such as 25, or an empty one selects no item, so the
    // duration comes back empty.
    for (const auto& [stored, shown] : std::vector<std::pair<std::string, std::string>>{
             {"15", "15"}, {"25", ""}, {"", ""}, {"60", "60"}}) {
        folder.write("ConfigRestart.rst", "SESSION_DURATION=" + stored + "\r\n");
        EXPECT_EQ(loadConfigControls(path, Contest::VexilZpt, {}).config.duration, shown) << stored;
    }
}

TEST_F(SessionConfigTest, theBonusBoxIsGreyedAndUntickedInArrlDxCwWhenItsLineIsRead)
{
    folder.write("ConfigRestart.rst", "SESSION_DURATION=10\r\nPREFILL_BONUS=yes\r\n");
    // This result is passed as the starting state of the next load, so that load must itself
    // re-enable and re-tick the box from the file's line.
    const auto arrl = loadConfigControls(path, Contest::ArrlDxCw, {});
    EXPECT_FALSE(arrl.prefillBonusEnabled);
    EXPECT_FALSE(arrl.config.prefillBonus);
    const auto club = loadConfigControls(path, Contest::VexilZpt, arrl);
    EXPECT_TRUE(club.prefillBonusEnabled);
    EXPECT_TRUE(club.config.prefillBonus);

    folder.write("ConfigRestart.rst", "SESSION_DURATION=10\r\n");
    EXPECT_FALSE(loadConfigControls(path, Contest::VexilZpt, arrl).prefillBonusEnabled)
        << "without its line the box keeps its state";
}

TEST_F(SessionConfigTest, withoutAFileTheControlsStayAsGiven)
{
    SessionConfigControls given;
    given.config = SessionConfig{"", true, true, true, true};
    given.prefillBonusEnabled = false;
    const auto shown = loadConfigControls(path, Contest::VexilZpt, given);
    EXPECT_TRUE(shown.config.openEnded && shown.config.randomCallers && shown.config.prefillBonus);
    EXPECT_FALSE(shown.prefillBonusEnabled);
    EXPECT_FALSE(readSessionConfig(path));
    // 220 is the length limit for the summary; with no file there is no summary at all.
    EXPECT_FALSE(summariseSessionConfig(path, 220));
}

TEST_F(SessionConfigTest, summarisesTheStoredChoices)
{
    folder.write("ConfigRestart.rst", "SESSION_DURATION=30\r\nOPEN_ENDED=NO\r\nRANDOM_CALLERS=YES\r\nPREFILL_BONUS=NO\r\n");
    EXPECT_EQ(summariseSessionConfig(path, 220),
              "Duration(mins): 30\r\nRandom Callers: Yes\r\nName bonus: No\r\nComplete QSO before ending: No\r\n");
    // A limit of 10 cuts mid-word: "Duration(m" is exactly ten characters.
    EXPECT_EQ(summariseSessionConfig(path, 10), "Duration(m");
    folder.write("ConfigRestart.rst", "OPEN_ENDED=Yes\r\n");
    // An OPEN_ENDED line turns the first summary line into the 13 characters "Open-ended", a blank
    // and CR LF, in place of the duration line.
    EXPECT_EQ(summariseSessionConfig(path, 220)->substr(0, 13), "Open-ended \r\n");
}

TEST(SessionConfigTakeOver, setsTheClockAndFlagsFromTheChoices)
{
    MainState s;
    s.sessionMinutes = 20;
    // The open-ended choice ignores the "10", zeroes the countdown and returns the label string;
    // rubberClock false leaves allowCompletion false.
    EXPECT_EQ(takeOverSessionConfig(SessionConfig{"10", true, true, true, false}, s), "Open-ended");
    EXPECT_EQ(s.sessionMinutes, 20u) << "open-ended keeps the minutes";
    EXPECT_EQ(s.remainingSeconds, 0);
    EXPECT_TRUE(s.openEnded && s.randomCallers && s.prefillBonus);
    EXPECT_FALSE(s.allowCompletion);

    // 45 minutes give 45 × 60 = 2700 seconds and a remaining time of 45/1440 of a day; rubberClock
    // true turns allowCompletion on.
    EXPECT_EQ(takeOverSessionConfig(SessionConfig{"45", false, false, false, true}, s), "Remain(mins:secs)");
    EXPECT_EQ(s.sessionMinutes, 45u);
    EXPECT_EQ(s.remainingSeconds, 2700);
    EXPECT_DOUBLE_EQ(s.remainingTime, 45.0 / 1440.0);
    EXPECT_FALSE(s.openEnded || s.randomCallers || s.prefillBonus);
    EXPECT_TRUE(s.allowCompletion);

    // An empty duration that is not open-ended resets both the minutes and the seconds to 0.
    takeOverSessionConfig(SessionConfig{"", false, false, false, false}, s);
    EXPECT_EQ(s.sessionMinutes, 0u);
    EXPECT_EQ(s.remainingSeconds, 0);
}

TEST(SessionConfigCheck, refusesASessionWithNeitherLengthNorOpenEnd)
{
    const auto error = sessionConfigError(SessionConfig{"", false, false, false, false});
    ASSERT_TRUE(error);
    // rfind at position 0 is true only when the message begins with ERROR:.
    EXPECT_EQ(error->rfind("ERROR:", 0), 0u);
    EXPECT_FALSE(sessionConfigError(SessionConfig{"", true, false, false, false}));
    EXPECT_FALSE(sessionConfigError(SessionConfig{"5", false, false, false, false}));
}

} // namespace
} // namespace zpt
