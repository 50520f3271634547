/*
 * Drives PortConnection, which lists serial ports, opens the chosen one on a reader thread, writes
 * keyer commands and stores the choice in a restart settings file. Fake prompts and dialogs record
 * what the user would see. The fixture builds the connection over temporary folders used as device
 * folders and one virtual keyer that serves a pseudo-terminal. activate fills the port window's
 * lists and selections, connect opens the port and saves the choice, and sendToKeyer and
 * writeToPort write through the thread. Disconnecting or destroying the connection closes the port
 * and gives the device its settings back. The tests also cover failed opens, vanished devices and
 * starting and stopping the virtual keyer.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>

#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/PortConnection.h"
#include "keyer/PtyPair.h"
#include "core/VirtualPort.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;

// A keyer served inside the program, at the far end of a pseudo-terminal.
class FakeVirtualPort final : public VirtualPort {
public:
    std::string name() const override { return "SoftKeyer"; }
    // Counts every attempt, throws when fail is set, and otherwise returns the pseudo-terminal's
    // path for the connection to open as a port; close only counts.
    std::string open() override
    {
        ++opens;
        if (fail)
            throw std::runtime_error("no sound device");
        return pty.path();
    }
    void close() override { ++closes; }
    PtyPair pty;
    bool fail = false;
    int opens = 0;
    int closes = 0;
};

struct ConnectionFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    test::FakeDialogs dialogs;
    FakeVirtualPort softKeyer;
    test::UiQueue ui; // outlives the connection's reader thread
    std::unique_ptr<PortConnection> connection;

    void SetUp() override
    {
        ::mkdir(folder.file("dev").c_str(), 0755);
        ::mkdir(folder.file("tty").c_str(), 0755);
        // The device folder, tty folder and extra ports file all lie inside the temporary folder,
        // so no real device is listed.
        PortSources sources{folder.file("dev"), folder.file("tty"), folder.file(extraPortsFileName)};
        connection = std::make_unique<PortConnection>(PortConnectionSetup{
            prompts, folder.file("CommRestart.rst"), sources, {&softKeyer},
            ui.poster(), 2ms});
        connection->setDialogs(&dialogs);
    }
    std::string settings() const { return folder.read("CommRestart.rst"); }
    // A choice of the named port at 9600 baud, eight data bits, one stop bit and no parity.
    static PortChoice keyerLine(const std::string& port) { return {port, "9600", "8", "1", "None"}; }
};

TEST_F(ConnectionFixture, activationListsThePortsSortedWithTheVirtualKeyerAndSelectsTheStoredChoice)
{
    for (const char* name : {"ttyUSB1", "ttyACM0"})
        folder.write(std::string("dev/") + name, "");
    // Stored values are matched to list entries ignoring case, so "ttyusb1" finds ttyUSB1; the
    // unknown OTHER line is ignored.
    folder.write("CommRestart.rst", "PORTNAME=ttyusb1\r\nPORTBAUD=19200\r\nPORTDBITS=7\r\n"
                                    "PORTSTOPBITS=1.5\r\nPORTPARITY=odd\r\nOTHER=1\r\n");
    const PortLists lists = connection->activate({});
    // The virtual keyer comes first, then the devices found in sorted order, which puts ttyUSB1 at
    // index 2.
    EXPECT_EQ(lists.ports, (std::vector<std::string>{"SoftKeyer", "ttyACM0", "ttyUSB1"}));
    EXPECT_EQ(lists.port, 2u);
    EXPECT_EQ(lists.baud, 5u);
    EXPECT_EQ(lists.dataBits, 1u);
    EXPECT_EQ(lists.stopBits, 1u);
    EXPECT_EQ(lists.parity, 2u);
}

TEST_F(ConnectionFixture, aStoredValueNotInItsListLeavesThatListWithoutASelection)
{
    folder.write("dev/ttyACM0", "");
    folder.write("CommRestart.rst", "PORTNAME=ttyUSB7\r\nPORTBAUD=31250\r\nPORTDBITS=8\r\nPORTPARITY=Mark\r\n");
    const PortLists lists = connection->activate({"ttyACM0", "9600", "8", "1", "None"});
    // A stored value missing from its list clears that list's selection. An item with no stored
    // line keeps the shown choice, here stop bits 1 at index 0.
    EXPECT_FALSE(lists.port) << "the stored port is gone";
    EXPECT_FALSE(lists.baud);
    EXPECT_EQ(lists.dataBits, 0u);
    EXPECT_EQ(lists.stopBits, 0u) << "no line for it: the shown one stays";
    EXPECT_FALSE(lists.parity);
}

TEST_F(ConnectionFixture, withoutASettingsFileTheShownPortStaysSelectedWhenStillPresent)
{
    folder.write("dev/ttyACM10", "");
    // Without a settings file the shown choice is used, matched on the whole name ignoring case,
    // so ttyACM1 does not pick ttyACM10.
    const PortLists lists = connection->activate({"ttyacm10", "4800", "", "", ""});
    ASSERT_TRUE(lists.port) << "whole name, any letter case";
    EXPECT_EQ(lists.ports[*lists.port], "ttyACM10");
    EXPECT_EQ(lists.baud, 2u);
    EXPECT_FALSE(lists.dataBits);
    EXPECT_FALSE(connection->activate({"ttyACM1", "", "", "", ""}).port);
}

TEST_F(ConnectionFixture, connectOpensThePortWakesTheKeyerAndStoresTheChoice)
{
    PtyPair pty;
    connection->connect(keyerLine(pty.path()));
    ASSERT_NE(connection->thread(), nullptr);
    EXPECT_TRUE(connection->thread()->portIsOpen());
    EXPECT_FALSE(connection->connectEnabled());
    EXPECT_TRUE(connection->disconnectEnabled());
    // Lines end in CR LF and come in a fixed order: name, rate, data bits, stop bits, parity.
    EXPECT_EQ(settings(), "PORTNAME=" + pty.path() +
                              "\r\nPORTBAUD=9600\r\nPORTDBITS=8\r\nPORTSTOPBITS=1\r\nPORTPARITY=None\r\n");
    connection->sendToKeyer("<M,TEST,600,25,127,>");
    // The carriage return before the command was sent by connect; in the next test, two connects
    // give two.
    EXPECT_EQ(pty.read(21), "\r<M,TEST,600,25,127,>");
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(ConnectionFixture, connectingTwiceReplacesTheThreadAndReopensTheSamePort)
{
    PtyPair pty;
    connection->connect(keyerLine(pty.path()));
    connection->connect(keyerLine(pty.path()));
    // The second connect closes the first port before reopening it; otherwise the exclusive open
    // would fail and a prompt would appear.
    EXPECT_TRUE(connection->thread()->portIsOpen()) << "the first port was closed before the second opened";
    EXPECT_TRUE(prompts.asked.empty());
    connection->sendToKeyer("<C,>");
    EXPECT_EQ(pty.read(6), "\r\r<C,>");
}

TEST_F(ConnectionFixture, sendingWithoutAThreadSaysSoOpensTheDialogAndDropsTheCommand)
{
    // With no thread, each command is dropped, a prompt is shown and the Connect dialog opens,
    // once per command.
    connection->sendToKeyer("<C,>");
    connection->sendToKeyer("<N,>");
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "Port is not connected -- use the following dialog");
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"Connect", "Connect"}));
}

TEST_F(ConnectionFixture, aThreadWhosePortDidNotOpenRefusesEveryCommandByName)
{
    // A failed open still leaves a thread, so commands go to it and are refused with a debug
    // message instead of the dialog. The settings are saved and both buttons stay enabled.
    connection->connect(keyerLine("ttyNoSuchKeyer0"));
    ASSERT_NE(connection->thread(), nullptr);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              "Error opening comm port. Port already in use?\n/dev/ttyNoSuchKeyer0: No such file or directory");
    connection->sendToKeyer("<C,>");
    EXPECT_EQ(prompts.asked.back().text, "DEBUG:Unsuccessful write of<C,>");
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ(settings().substr(0, 27), "PORTNAME=ttyNoSuchKeyer0\r\nP") << "the dialog still saves";
    EXPECT_TRUE(connection->connectEnabled()) << "Connect stays offered for another try";
    EXPECT_TRUE(connection->disconnectEnabled());
}

TEST_F(ConnectionFixture, aConnectThatFailedCanBeTriedAgainAndThenWorks)
{
    PtyPair pty;
    softKeyer.fail = true;
    // A missing device, an empty name and a virtual keyer that fails to start each leave Connect
    // enabled, and a later connect to a working port succeeds.
    for (const std::string& name : {std::string("ttyNoSuchKeyer0"), std::string(""), std::string("SoftKeyer")}) {
        connection->connect(keyerLine(name));
        EXPECT_TRUE(connection->connectEnabled()) << name;
    }
    connection->connect(keyerLine(pty.path()));
    EXPECT_FALSE(connection->connectEnabled());
    connection->sendToKeyer("<C,>");
    EXPECT_EQ(pty.read(5), "\r<C,>");
}

// The keyer test window asks whether a port exists and hears about a refused
// write itself, without the port dialog.
TEST_F(ConnectionFixture, theKeyerTestWindowSeesTheThreadAndWhetherItTookTheCommand)
{
    EXPECT_FALSE(connection->portConnected());
    // Unlike sendToKeyer, writeToPort reports a refusal by returning false and opens no dialog.
    EXPECT_FALSE(connection->writeToPort("<V,254,>"));
    EXPECT_TRUE(dialogs.opened.empty());

    connection->connect(keyerLine("ttyNoSuchKeyer0"));
    // portConnected is true once a thread exists, even when its port failed to open.
    EXPECT_TRUE(connection->portConnected());
    EXPECT_FALSE(connection->writeToPort("<V,254,>"));

    PtyPair pty;
    connection->connect(keyerLine(pty.path()));
    EXPECT_TRUE(connection->writeToPort("<U,12,>"));
    EXPECT_EQ(pty.read(8), "\r<U,12,>");
}

TEST_F(ConnectionFixture, connectWithNoPortSelectedStoresAnEmptyName)
{
    connection->connect({"", "9600", "8", "1", "None"});
    EXPECT_EQ(prompts.asked.at(0).text, "Error opening comm port. Port already in use?\nNo port was selected.");
    EXPECT_EQ(settings().substr(0, 11), "PORTNAME=\r\n");
    test::FakePrompts startup;
    // An empty stored name leaves nothing to reconnect to, so startup asks no question and returns
    // false.
    EXPECT_FALSE(askReconnect(folder.file("CommRestart.rst"), startup));
    EXPECT_TRUE(startup.asked.empty());
}

TEST_F(ConnectionFixture, disconnectClosesThePortGivesTheSettingsBackAndStores)
{
    PtyPair pty;
    const termios before = pty.settings();
    connection->connect(keyerLine(pty.path()));
    // Disconnect removes the thread, restores the device's line settings, swaps the enabled
    // buttons and still writes the settings file.
    connection->disconnect(keyerLine(pty.path()));
    EXPECT_EQ(connection->thread(), nullptr);
    EXPECT_TRUE(connection->connectEnabled());
    EXPECT_FALSE(connection->disconnectEnabled());
    EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
    EXPECT_TRUE(fileExists(folder.file("CommRestart.rst")));
    connection->sendToKeyer("<C,>");
    EXPECT_EQ(dialogs.opened, std::vector<std::string>{"Connect"});
}

TEST_F(ConnectionFixture, theProgramsEndGivesTheDeviceItsSettingsBack)
{
    PtyPair pty;
    const termios before = pty.settings();
    connection->connect(keyerLine(pty.path()));
    // Destroying the connection closes the open port and restores the device's settings.
    connection.reset();
    EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
}

TEST_F(ConnectionFixture, aVanishedDeviceIsReportedOnceAndTheProgramCarriesOn)
{
    auto pty = std::make_unique<PtyPair>();
    connection->connect(keyerLine(pty->path()));
    pty->closeMaster();
    // The reader thread notices the closed far end and ends its loop; the test waits for that
    // before sending.
    ASSERT_TRUE(connection->thread()->waitForLoopEnd(10s));
    // The next command meets the vanished device: one error prompt, the thread dropped and Connect
    // enabled. The command after that takes the not-connected path.
    connection->sendToKeyer("<C,>");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              "ERROR: The keyer's port " + pty->path() +
                  " has gone away (Input/output error); the command was not sent. Plug the keyer in again "
                  "and connect with Ports > Connect.");
    EXPECT_EQ(connection->thread(), nullptr);
    EXPECT_TRUE(connection->connectEnabled());
    connection->sendToKeyer("<N,>");
    EXPECT_EQ(prompts.asked.back().text, "Port is not connected -- use the following dialog");
    EXPECT_EQ(dialogs.opened, std::vector<std::string>{"Connect"});
    EXPECT_EQ(settings().substr(0, 9 + pty->path().size()), "PORTNAME=" + pty->path()) << "kept for reconnecting";
}

TEST_F(ConnectionFixture, aWriteThatFindsTheDeviceGoneBeforeTheReaderDoesIsReportedTheSameWay)
{
    PtyPair pty;
    connection->connect(keyerLine(pty.path()));
    // Pausing the reader while the far end closes makes the write the first to find the device
    // gone. It is reported with the same message, and the thread is dropped.
    connection->thread()->pause();
    pty.closeMaster();
    connection->thread()->resume();
    connection->sendToKeyer("<C,>");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text.substr(0, 24), "ERROR: The keyer's port ");
    EXPECT_EQ(connection->thread(), nullptr);
}

TEST_F(ConnectionFixture, theVirtualKeyerIsReachedThroughThePathItServes)
{
    // The virtual keyer's name is matched ignoring case, the keyer is started once and its
    // pseudo-terminal opened, and the name is stored as typed.
    connection->connect(keyerLine("softkeyer"));
    EXPECT_EQ(softKeyer.opens, 1);
    EXPECT_TRUE(connection->thread()->portIsOpen());
    connection->sendToKeyer("<C,>");
    EXPECT_EQ(softKeyer.pty.read(5), "\r<C,>");
    EXPECT_EQ(settings().substr(0, 20), "PORTNAME=softkeyer\r\n");
    // Connecting elsewhere, even to the virtual keyer's own path, stops it, and a later disconnect
    // does not stop it again.
    connection->connect(keyerLine(softKeyer.pty.path()));
    EXPECT_EQ(softKeyer.closes, 1) << "leaving it stops it";
    connection->disconnect(keyerLine(""));
    EXPECT_EQ(softKeyer.closes, 1);
}

TEST_F(ConnectionFixture, aVirtualKeyerThatCannotStartLeavesAPausedThread)
{
    softKeyer.fail = true;
    // A virtual keyer that throws on start has its message shown in the open error. The thread is
    // kept but refuses commands, and close is never called since nothing started.
    connection->connect(keyerLine("SoftKeyer"));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "Error opening comm port.\nno sound device");
    connection->sendToKeyer("<C,>");
    EXPECT_EQ(prompts.asked.back().text, "DEBUG:Unsuccessful write of<C,>");
    EXPECT_EQ(softKeyer.closes, 0);
}

} // namespace
} // namespace zpt
