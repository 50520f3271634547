/*
 * Checks three things: how the five port texts of a PortChoice become a LineSettings, how
 * writePortSettings and readPortSettings store and load those texts as NAME=value lines, and when
 * askReconnect puts a question through the prompts. askReconnect reads the same settings file, so
 * an empty or missing PORTNAME means no question at all.
 */
#include <gtest/gtest.h>

#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/PortSettings.h"

namespace zpt {
namespace {

TEST(PortSettings, listTextsTranslateAsThePortTakesThem)
{
    struct Case {
        PortChoice texts;
        std::uint32_t baud;
        std::uint8_t dataBits;
        StopBits stopBits;
        Parity parity;
    };
    // The table pins down the edge cases. Empty texts give baud 0, 0 data bits, one stop bit and
    // even parity. An unknown stop-bit text such as "3" gives one stop bit. Parity names match in
    // any case: "mark", "SPACE" and "none" all map.
    const Case cases[] = {
        {{"", "9600", "8", "1", "None"}, 9600, 8, StopBits::One, Parity::None},
        {{"", "115200", "7", "1.5", "Odd"}, 115200, 7, StopBits::OneAndHalf, Parity::Odd},
        {{"", "1200", "5", "2", "Even"}, 1200, 5, StopBits::Two, Parity::Even},
        {{"", "", "", "", ""}, 0, 0, StopBits::One, Parity::Even},
        {{"", "57600", "6", "3", "mark"}, 57600, 6, StopBits::One, Parity::Mark},
        {{"", "4800", "8", "1", "SPACE"}, 4800, 8, StopBits::One, Parity::Space},
        {{"", "4800", "8", "1", "none"}, 4800, 8, StopBits::One, Parity::None},
    };
    for (const Case& c : cases) {
        const LineSettings line = translateLineTexts(c.texts);
        // The streamed text names the failing case in the test output.
        EXPECT_EQ(line.baud, c.baud) << c.texts.baud;
        EXPECT_EQ(line.dataBits, c.dataBits) << c.texts.dataBits;
        EXPECT_EQ(line.stopBits, c.stopBits) << c.texts.stopBits;
        EXPECT_EQ(line.parity, c.parity) << c.texts.parity;
    }
}

TEST(PortSettings, theSettingsFileKeepsTheFiveTextsInItsOrder)
{
    test::TempFolder folder;
    const std::string path = folder.file("CommRestart.rst");
    // The order is name, baud, data bits, stop bits, parity, one KEY=value line each, ended by CR
    // LF.
    writePortSettings(path, {"ttyUSB0", "9600", "8", "1", "None"});
    EXPECT_EQ(folder.read("CommRestart.rst"),
              "PORTNAME=ttyUSB0\r\nPORTBAUD=9600\r\nPORTDBITS=8\r\nPORTSTOPBITS=1\r\nPORTPARITY=None\r\n");
    const auto stored = readPortSettings(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->portName, "ttyUSB0");
    EXPECT_EQ(stored->parity, "None");
    // A file that is not there yields an empty optional, not a default set of texts.
    EXPECT_FALSE(readPortSettings(folder.file("missing.rst")));
}

struct ReconnectFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    std::string path() const { return folder.file("CommRestart.rst"); }
};

// Three cases give no question: no file, a PORTNAME line with an empty value, and no PORTNAME line
// at all.
TEST_F(ReconnectFixture, noStoredPortMeansNoQuestion)
{
    EXPECT_FALSE(askReconnect(path(), prompts));
    folder.write("CommRestart.rst", "PORTNAME=\r\nPORTBAUD=9600\r\n");
    EXPECT_FALSE(askReconnect(path(), prompts));
    folder.write("CommRestart.rst", "PORTBAUD=9600\r\n");
    EXPECT_FALSE(askReconnect(path(), prompts));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(ReconnectFixture, theStoredPortIsNamedWholeInTheQuestion)
{
    // A lowercase key and bare LF line ends are still read, and "ttyACM10" reaches the text whole.
    folder.write("CommRestart.rst", "portname=ttyACM10\nPORTBAUD=9600\n");
    prompts.answers = {true};
    EXPECT_TRUE(askReconnect(path(), prompts));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, "question");
    EXPECT_EQ(prompts.asked[0].title, "Advisory");
    EXPECT_EQ(prompts.asked[0].text, "Reconnect to ttyACM10?");

    // The one queued answer is used up, so this question is answered No and askReconnect returns
    // false. A full path is quoted as stored.
    folder.write("CommRestart.rst", "PORTNAME=/tmp/ttyV0\r\n");
    EXPECT_FALSE(askReconnect(path(), prompts)) << "the answer No";
    EXPECT_EQ(prompts.asked.back().text, "Reconnect to /tmp/ttyV0?");
}

} // namespace
} // namespace zpt
