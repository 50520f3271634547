#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "fakes/TempFolder.h"
#include "keyer/PortList.h"
#include "keyer/PtyPair.h"

namespace zpt {
namespace {

// A device folder and the kernel's terminal folder, as a machine shows them.
struct PortListFixture : ::testing::Test {
    test::TempFolder folder;
    PortSources sources;
    void SetUp() override
    {
        ::mkdir(folder.file("dev").c_str(), 0755);
        ::mkdir(folder.file("tty").c_str(), 0755);
        sources.deviceDir = folder.file("dev");
        sources.ttyClassDir = folder.file("tty");
        sources.extraPortsFile = folder.file(extraPortsFileName);
    }
    void device(const std::string& name) const { folder.write("dev/" + name, ""); }
    void uart(const std::string& name, const std::string& type) const
    {
        ::mkdir(folder.file("tty/" + name).c_str(), 0755);
        folder.write("tty/" + name + "/type", type);
    }
    std::vector<std::string> listed() const
    {
        std::vector<std::string> list;
        enumeratePorts(list, sources);
        sortPortNames(list);
        return list;
    }
};

TEST_F(PortListFixture, listsSerialDevicesAndOnlyTheUartsWithHardwareBehindThem)
{
    for (const char* name : {"ttyUSB0", "ttyUSB10", "ttyACM0", "rfcomm0", "ttyS0", "ttyS1", "ttyS31", "tty0",
                             "tty", "console", "ttyUSB", "ttyprintk", "ttyACMx", "pts"})
        device(name);
    uart("ttyS0", "4\n");
    uart("ttyS1", "0\n");
    EXPECT_EQ(listed(), (std::vector<std::string>{"rfcomm0", "ttyACM0", "ttyS0", "ttyUSB0", "ttyUSB10"}));
}

TEST_F(PortListFixture, extraPortsFromTheFileAreListedWhenTheyExist)
{
    test::PtyPair pty;
    device("ttyUSB0");
    folder.write(extraPortsFileName, "  " + pty.path() + "  \r\n\r\n/tmp/no-such-keyer-port\r\n" +
                                         folder.file("dev/ttyUSB0") + "\n");
    const auto list = listed();
    EXPECT_EQ(list, (std::vector<std::string>{pty.path(), "ttyUSB0"}));
}

// A board replugged comes back under another kernel name; its stable name stays
// the same, so the stored choice still finds it, and the list says which
// device it is now.
TEST_F(PortListFixture, usbDevicesAreListedByTheirStableNamesWithTheDeviceTheyPointTo)
{
    ::mkdir(folder.file("dev/serial").c_str(), 0755);
    ::mkdir(folder.file("dev/serial/by-id").c_str(), 0755);
    const std::string stable = folder.file("dev/serial/by-id/usb-Maker_Keyer_Board_1234-if00");
    device("ttyUSB0");   // an adapter without a stable name keeps its kernel name
    device("ttyACM1");
    ASSERT_EQ(::symlink("../../ttyACM1", stable.c_str()), 0);
    EXPECT_EQ(listed(), (std::vector<std::string>{stable, "ttyUSB0"}));
    EXPECT_EQ(portCaption(stable), "usb-Maker_Keyer_Board_1234-if00 (ttyACM1)");
    EXPECT_EQ(portCaption("ttyUSB0"), "ttyUSB0");

    // Replugged: ttyACM1 is gone and the board is ttyACM2 now.
    ::unlink(folder.file("dev/ttyACM1").c_str());
    EXPECT_EQ(portCaption(stable), "usb-Maker_Keyer_Board_1234-if00 (not plugged in)");
    ::unlink(stable.c_str());
    device("ttyACM2");
    ASSERT_EQ(::symlink("../../ttyACM2", stable.c_str()), 0);
    EXPECT_EQ(listed(), (std::vector<std::string>{stable, "ttyUSB0"}));
    EXPECT_EQ(portCaption(stable), "usb-Maker_Keyer_Board_1234-if00 (ttyACM2)");
    // A kernel name stored before stable names were listed finds its device.
    EXPECT_TRUE(samePortDevice(stable, folder.file("dev/ttyACM2")));
    EXPECT_FALSE(samePortDevice(stable, folder.file("dev/ttyUSB0")));
    EXPECT_FALSE(samePortDevice(stable, "ttyNoSuchPort"));
}

TEST_F(PortListFixture, theCountIsWhatWasAppendedAndAnUnreadableDeviceFolderLeavesTheListAlone)
{
    device("ttyACM3");
    std::vector<std::string> list{"kept"};
    EXPECT_EQ(enumeratePorts(list, sources), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "ttyACM3"}));

    sources.deviceDir = folder.file("missing");
    EXPECT_EQ(enumeratePorts(list, sources), -1);
    EXPECT_EQ(list.size(), 2u);
}

TEST(PortList, namesSortAsTextWithoutRegardToCase)
{
    std::vector<std::string> names{"ttyUSB2", "SoftKeyer", "ttyusb10", "COM2", "COM10", "/tmp/ttyV0", "ttyACM0"};
    sortPortNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"/tmp/ttyV0", "COM10", "COM2", "SoftKeyer", "ttyACM0", "ttyusb10",
                                               "ttyUSB2"}));
}

} // namespace
} // namespace zpt
