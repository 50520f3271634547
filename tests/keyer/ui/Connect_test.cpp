/*
 * Tests the serial port dialog against a real PortConnection. Its port list comes from two
 * directories in a temporary folder plus an extra-ports file that names a pseudo-terminal.
 * ShowingDialogs turns the connection's request for the dialog into actually showing the
 * TfmConnect window. The tests check the listed ports and options, the settings stored in
 * CommRestart.rst and reselected on show, and how Connect and Disconnect enable each other. They
 * also check the prompts after failures and that bytes read from the terminal reach their callback
 * on the UI thread.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include "core/TextFile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/PtyPair.h"
#include "keyer/ui/Connect.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;

// The port dialog as send to keyer opens it: shown (not modal in a test).
class ShowingDialogs final : public test::FakeDialogs {
public:
    // Keeps the base fake's bookkeeping, then shows the window so a test can see it become
    // visible; the false return is passed on to the caller.
    bool showConnect() override
    {
        test::FakeDialogs::showConnect();
        if (window)
            window->show();
        return false;
    }
    // Null until SetUp has built the window; while it is null, showConnect only does the base
    // fake's work.
    TfmConnect* window = nullptr;
};

struct ConnectWindowFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    ShowingDialogs dialogs;
    // The pseudo-terminal opens like a serial port, and the tests read from its other end what the
    // connection wrote.
    test::PtyPair pty;
    std::unique_ptr<PortConnection> connection;
    std::unique_ptr<TfmConnect> fmConnect;

    void SetUp() override
    {
        ::mkdir(folder.file("dev").c_str(), 0755);
        ::mkdir(folder.file("tty").c_str(), 0755);
        folder.write("dev/ttyUSB0", "");
        folder.write("dev/ttyACM1", "");
        // The extra-ports file lists the pseudo-terminal's path on its own line, and the dialog
        // shows that path first.
        folder.write(extraPortsFileName, pty.path() + "\n");
        PortSources sources{folder.file("dev"), folder.file("tty"), folder.file(extraPortsFileName)};
        connection = std::make_unique<PortConnection>(PortConnectionSetup{
            prompts, folder.file("CommRestart.rst"), sources, {}, uiThreadPost(qApp), 2ms});
        // The dialogs are set before the window exists, so any request to show the port dialog
        // goes to the fake.
        connection->setDialogs(&dialogs);
        fmConnect = std::make_unique<TfmConnect>(*connection);
        dialogs.window = fmConnect.get();
    }
    void TearDown() override
    {
        // The window holds a reference to the connection, so it is destroyed first.
        fmConnect.reset();
        connection.reset();
    }

    QComboBox* list(const char* name) const { return fmConnect->findChild<QComboBox*>(name); }
    QPushButton* button(const char* name) const { return fmConnect->findChild<QPushButton*>(name); }
    QString shown(const char* name) const { return list(name)->currentIndex() < 0 ? "<none>" : list(name)->currentText(); }
    void choose(const char* name, const QString& text) const
    {
        // findText defaults to an exact, case-sensitive match. An ASSERT in this void helper ends
        // only the helper, and the test itself goes on.
        const int index = list(name)->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list(name)->setCurrentIndex(index);
    }
    std::string settings() const { return folder.read("CommRestart.rst"); }
};

TEST_F(ConnectWindowFixture, showsItsCaptionListsAndNote)
{
    fmConnect->show();
    EXPECT_EQ(fmConnect->windowTitle(), "Serial Port Connect/Disconnect");
    EXPECT_EQ(fmConnect->findChild<QLineEdit*>("Memo1")->text(), "The Arduino is setup to use: 9600,8,1,None. ");
    QStringList ports;
    for (int i = 0; i < list("cbPorts")->count(); ++i)
        ports << list("cbPorts")->itemText(i);
    EXPECT_EQ(ports, (QStringList{QString::fromLocal8Bit(pty.path().c_str()), "ttyACM1", "ttyUSB0"}));
    // Eleven baud rates are offered.
    EXPECT_EQ(list("cbBaud")->count(), 11);
    EXPECT_EQ(list("cbParity")->itemText(1), "Even");
    EXPECT_FALSE(list("cbPorts")->isEditable());
    EXPECT_TRUE(button("bnConnect")->isEnabled());
    EXPECT_TRUE(button("bnDisconnect")->isEnabled());
    EXPECT_EQ(shown("cbPorts"), "<none>");
    EXPECT_EQ(shown("cbBaud"), "9600") << "the keyer's line until something is stored";
    EXPECT_EQ(shown("cbDataBits"), "8");
    EXPECT_EQ(shown("cbStopBits"), "1");
    EXPECT_EQ(shown("cbParity"), "None");
}

TEST_F(ConnectWindowFixture, theChoiceMadeAtConnectIsStoredAndShownAgainNextTime)
{
    fmConnect->show();
    choose("cbPorts", "ttyUSB0");
    choose("cbBaud", "9600");
    choose("cbDataBits", "8");
    choose("cbStopBits", "1");
    choose("cbParity", "None");
    // Connect stores the five choices as CRLF key=value lines and hides the window, even though
    // opening the plain file fails.
    QTest::mouseClick(button("bnConnect"), Qt::LeftButton);
    EXPECT_FALSE(fmConnect->isVisible());
    EXPECT_EQ(settings(), "PORTNAME=ttyUSB0\r\nPORTBAUD=9600\r\nPORTDBITS=8\r\nPORTSTOPBITS=1\r\nPORTPARITY=None\r\n");
    // This ttyUSB0 is a plain file, no terminal: the open failed, and Connect
    // stays offered for another try (it used to stay greyed).
    EXPECT_TRUE(button("bnConnect")->isEnabled());
    EXPECT_TRUE(button("bnDisconnect")->isEnabled());

    // The baud rate is changed before reopening, so finding 9600 again shows that the choices are
    // reloaded from the file on show rather than kept in the lists.
    list("cbBaud")->setCurrentIndex(0);
    fmConnect->show();
    EXPECT_EQ(shown("cbPorts"), "ttyUSB0");
    EXPECT_EQ(shown("cbBaud"), "9600");
    EXPECT_EQ(shown("cbDataBits"), "8");
    EXPECT_EQ(shown("cbStopBits"), "1");
    EXPECT_EQ(shown("cbParity"), "None");
}

TEST_F(ConnectWindowFixture, storedValuesSelectIgnoringCaseAndUnknownOnesSelectNothing)
{
    // TTYACM1 matches ttyACM1 ignoring case, and 7 and 1.5 are listed values. 300 baud and the
    // parity "mark" match no item, so those lists select nothing.
    folder.write("CommRestart.rst", "PORTNAME=TTYACM1\r\nPORTBAUD=300\r\nPORTDBITS=7\r\nPORTSTOPBITS=1.5\r\n"
                                    "PORTPARITY=mark\r\n");
    fmConnect->show();
    EXPECT_EQ(shown("cbPorts"), "ttyACM1");
    EXPECT_EQ(shown("cbBaud"), "<none>");
    EXPECT_EQ(shown("cbDataBits"), "7");
    EXPECT_EQ(shown("cbStopBits"), "1.5");
    EXPECT_EQ(shown("cbParity"), "<none>");
}

TEST_F(ConnectWindowFixture, escapeAndCancelCloseWithoutChangingOrSavingAnything)
{
    fmConnect->show();
    choose("cbPorts", "ttyUSB0");
    QTest::keyClick(fmConnect.get(), Qt::Key_Escape);
    EXPECT_FALSE(fmConnect->isVisible());
    fmConnect->show();
    QTest::mouseClick(button("bnCancel"), Qt::LeftButton);
    EXPECT_FALSE(fmConnect->isVisible());
    // Neither Escape nor Cancel writes the settings or starts a reader thread.
    EXPECT_FALSE(fileExists(folder.file("CommRestart.rst")));
    EXPECT_EQ(connection->thread(), nullptr);
}

TEST_F(ConnectWindowFixture, enterInTheListsConnects)
{
    fmConnect->show();
    choose("cbPorts", QString::fromLocal8Bit(pty.path().c_str()));
    // Return in the baud list acts as Connect, and the pseudo-terminal opens.
    QTest::keyClick(list("cbBaud"), Qt::Key_Return);
    EXPECT_FALSE(fmConnect->isVisible());
    ASSERT_NE(connection->thread(), nullptr);
    EXPECT_TRUE(connection->thread()->portIsOpen());
}

// Connect is disabled while connected; the way to a second connection is
// Disconnect, then Connect again, and the same port opens again.
TEST_F(ConnectWindowFixture, aSecondConnectionToTheSamePortOpensItAgain)
{
    fmConnect->show();
    choose("cbPorts", QString::fromLocal8Bit(pty.path().c_str()));
    QTest::mouseClick(button("bnConnect"), Qt::LeftButton);
    fmConnect->show();
    EXPECT_EQ(shown("cbPorts").toStdString(), pty.path());
    EXPECT_FALSE(button("bnConnect")->isEnabled());
    QTest::mouseClick(button("bnDisconnect"), Qt::LeftButton);
    fmConnect->show();
    QTest::mouseClick(button("bnConnect"), Qt::LeftButton);
    ASSERT_NE(connection->thread(), nullptr);
    EXPECT_TRUE(connection->thread()->portIsOpen());
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list when the test passes.
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front().text;
    connection->sendToKeyer("<M,QRL?,600,25,127,>");
    // 22 bytes are read: two carriage returns, then the 20-character frame.
    EXPECT_EQ(pty.read(22), "\r\r<M,QRL?,600,25,127,>");
}

TEST_F(ConnectWindowFixture, afterAFailedConnectTheWindowOffersConnectAgainAndItWorks)
{
    fmConnect->show();
    choose("cbPorts", "ttyACM1");
    QTest::mouseClick(button("bnConnect"), Qt::LeftButton);
    ASSERT_FALSE(prompts.asked.empty());
    // The first 24 characters are exactly "Error opening comm port."; the text after them depends
    // on the cause.
    EXPECT_EQ(prompts.asked.front().text.substr(0, 24), "Error opening comm port.");
    fmConnect->show();
    ASSERT_TRUE(button("bnConnect")->isEnabled());
    choose("cbPorts", QString::fromLocal8Bit(pty.path().c_str()));
    QTest::mouseClick(button("bnConnect"), Qt::LeftButton);
    ASSERT_NE(connection->thread(), nullptr);
    EXPECT_TRUE(connection->thread()->portIsOpen());
    fmConnect->show();
    EXPECT_FALSE(button("bnConnect")->isEnabled());
    connection->sendToKeyer("<C,>");
    EXPECT_EQ(pty.read(5), "\r<C,>");
}

TEST_F(ConnectWindowFixture, disconnectClosesStoresAndTurnsTheButtonsRound)
{
    fmConnect->show();
    choose("cbPorts", QString::fromLocal8Bit(pty.path().c_str()));
    QTest::mouseClick(button("bnConnect"), Qt::LeftButton);
    fmConnect->show();
    QTest::mouseClick(button("bnDisconnect"), Qt::LeftButton);
    EXPECT_FALSE(fmConnect->isVisible());
    // Disconnect drops the thread, swaps which button is enabled, and writes the settings file.
    EXPECT_EQ(connection->thread(), nullptr);
    EXPECT_TRUE(button("bnConnect")->isEnabled());
    EXPECT_FALSE(button("bnDisconnect")->isEnabled());
    EXPECT_TRUE(fileExists(folder.file("CommRestart.rst")));
}

TEST_F(ConnectWindowFixture, sendingWithoutAConnectionSaysSoAndShowsTheDialog)
{
    // With no connection, a send prompts once and then opens the dialog; the three ports in the
    // list show it was filled as on activation.
    connection->sendToKeyer("<C,>");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "Port is not connected -- use the following dialog");
    EXPECT_TRUE(fmConnect->isVisible());
    EXPECT_EQ(list("cbPorts")->count(), 3) << "the dialog was activated";
}

TEST_F(ConnectWindowFixture, aConnectThatFailedLeavesAThreadThatNamesEveryRefusedCommand)
{
    fmConnect->show();
    // Connecting with no port chosen fails but still leaves a thread; each write through it is
    // refused with a prompt that names the command, and the fake records no opened dialog.
    QTest::mouseClick(button("bnConnect"), Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "Error opening comm port. Port already in use?\nNo port was selected.");
    connection->sendToKeyer("<X,DL1ABC,>");
    EXPECT_EQ(prompts.asked.back().text, "DEBUG:Unsuccessful write of<X,DL1ABC,>");
    EXPECT_TRUE(dialogs.opened.empty());
}

// The reader's hand-over runs on the UI thread, through its event loop.
TEST_F(ConnectWindowFixture, bytesFromTheKeyerAreHandedToTheUiThread)
{
    std::string received;
    QThread* ranOn = nullptr;
    // The reader thread is built directly here; the callback appends each chunk and notes the
    // thread it runs on.
    TSIOThread thread(pty.path(),
                      [&](const char* data, int count) {
                          received.append(data, static_cast<std::size_t>(count));
                          ranOn = QThread::currentThread();
                      },
                      uiThreadPost(qApp), prompts, 2ms);
    thread.openAndStart();
    pty.write("73");
    QElapsedTimer guard;
    guard.start();
    // The callback runs only once the posted event is handled, so the loop pumps events in waits
    // of up to 50 ms until both bytes arrive or 10 s pass.
    while (received.size() < 2 && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(received, "73");
    // The chunk was handed over on the application's main thread, not on the reader thread.
    EXPECT_EQ(ranOn, qApp->thread());
}

} // namespace
} // namespace zpt
