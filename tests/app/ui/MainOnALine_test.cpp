#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "core/PathCatalogue.h"
#include "app/Trainer.h"
#include "app/ui/Main.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/PortConnection.h"
#include "keyer/ui/Connect.h"

namespace zpt {
namespace {

// The far end of the keyer's serial line: what the program wrote, as the keyer reads it.
class LineEnd {
public:
    LineEnd()
    {
        int slave = -1;
        if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) == 0) {
            termios raw {};
            ::tcgetattr(master_, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(master_, TCSANOW, &raw);
            ::fcntl(master_, F_SETFL, O_NONBLOCK);
            path_ = ::ttyname(slave);
            ::close(slave);
        }
    }
    ~LineEnd()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    const std::string& path() const { return path_; }
    std::string take()
    {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return bytes;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int master_ = -1;
    std::string path_;
};

// A whole timed session in the real window, its commands going out on a real
// serial line through the port and its reader thread; waits and ticks are by hand.
TEST(MainWindowOnALine, aOneMinuteSessionIsWorkedFromTheKeyboardToItsEnd)
{
    test::TempFolder folder;
    test::FakeWorld world;
    LineEnd line;
    ASSERT_FALSE(line.path().empty());
    TfmMain fmMain;
    PortConnection port(PortConnectionSetup{world.prompts, folder.file("CommRestart.rst"),
                                            PortSources{"/dev", "/sys/class/tty", folder.file(extraPortsFileName)},
                                            {}, uiThreadPost(&fmMain)});
    PortChoice choice = keyerLineChoice();
    choice.portName = line.path();
    port.connect(choice);
    ASSERT_TRUE(port.portConnected());
    Trainer trainer(folder.path(),
                    TrainerSeams{fmMain, world.prompts, world.dialogs, port, world.clock, world.sequencer, world.random});
    fmMain.attach(trainer);
    SessionConfig oneMinute;
    oneMinute.duration = "1";
    world.dialogs.configResult = oneMinute;
    OperatorProfile& p = trainer.state().profile;
    p.operatorCall = "QX0Z";
    p.preparedCq = "<M,CQ TEST,600,25,200,>";
    p.preparedQrl = "<M,QRL?,600,25,200,>";
    p.preparedExchange = "<M,@ BOB 1,600,25,200,>";
    p.preparedTu = "<M,TU,600,25,200,>";
    trainer.state().callersToSend = {"K1ABC,BOB,12,"};
    trainer.state().callerMessages = {"<D,K1ABC,BOB,12,600,25,200,>"};
    fmMain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fmMain));
    line.take();

    QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
    fmMain.tmSession->stop();
    QTest::keyClick(fmMain.ebEntry, Qt::Key_F1);
    QTest::keyClicks(fmMain.ebEntry, "K1ABC");
    QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
    QTest::keyClicks(fmMain.ebEntry, "BOB 12");
    QTest::keyClick(fmMain.ebEntry, Qt::Key_Return);
    EXPECT_EQ(line.take(), "<M,QRL?,600,25,200,><M,CQ TEST,600,25,200,><D,K1ABC,BOB,12,600,25,200,><C,>"
                           "<M,K1ABC BOB 1,600,25,200,><X,K1ABC,><M,TU,600,25,200,>"
                           "<D,K1ABC,BOB,12,600,25,200,><C,>");
    EXPECT_EQ(trainer.state().counters.perfectQsos, 1);

    for (int second = 0; second < 60; ++second)
        trainer.sessionTick();
    EXPECT_EQ(fmMain.ebRemainingTime->text(), "00:00");
    EXPECT_EQ(fmMain.ebEntry->text(), "The session is over");
    EXPECT_TRUE(fmMain.bnStart->isEnabled());
    EXPECT_FALSE(fmMain.bnCallCQ->isEnabled());
    EXPECT_FALSE(fmMain.ebEntry->isEnabled());
    EXPECT_EQ(line.take(), "");
    for (const auto& asked : world.prompts.asked)
        EXPECT_EQ(asked.kind, "question") << "only the start-up question, no failure: " << asked.text;
}

} // namespace
} // namespace zpt
