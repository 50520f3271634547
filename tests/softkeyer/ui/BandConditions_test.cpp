/*
 * These tests drive the band-conditions dialog through child widgets found by object name and
 * check what chosen() and applied() report. Each window gets prepare() with a conditions value
 * before its widgets are read or changed. For the device list, setSoundDevices() comes before
 * prepare(). The preset combo is indexed by casting BandPreset values, so its items follow the
 * enum's order. storedAndReadBack() carries a chosen value through the settings file to show it
 * survives being written and read.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "fakes/TempFolder.h"
#include "softkeyer/BandConditionsFile.h"
#include "softkeyer/ui/BandConditions.h"

namespace zpt {
namespace {

using softkeyer::BandConditions;
using softkeyer::BandPreset;
using softkeyer::presetConditions;

TEST(BandConditionsWindow, saysTheConditionsAreTheSoftwareKeyersAndShowsThePresetsSettings)
{
    TfmBandConditions window;
    EXPECT_EQ(window.windowTitle(), "Band Conditions");
    const QString note = window.findChild<QLabel*>("lbNote")->text();
    EXPECT_TRUE(note.contains("software keyer"));
    EXPECT_TRUE(note.contains("hardware keyer plays a clean tone"));

    // Before any widget is touched, chosen() hands back exactly the conditions given to prepare().
    window.prepare(presetConditions(BandPreset::Medium));
    EXPECT_EQ(window.chosen(), presetConditions(BandPreset::Medium));
    auto* preset = window.findChild<QComboBox*>("cbPreset");
    // Picking a preset replaces every band setting with that preset's values, in the spin boxes as
    // well as in chosen().
    preset->setCurrentIndex(static_cast<int>(BandPreset::Heavy));
    EXPECT_EQ(window.chosen(), presetConditions(BandPreset::Heavy));
    EXPECT_EQ(window.findChild<QSpinBox*>("seStatic")->value(), presetConditions(BandPreset::Heavy).staticPerMinute);
}

TEST(BandConditionsWindow, aSettingChangedByHandMakesTheMixCustomAndApplyReturnsIt)
{
    TfmBandConditions window;
    window.prepare(presetConditions(BandPreset::Light));
    // Index 0 of the bandwidth list is 250 Hz, which the expected value below relies on.
    window.findChild<QComboBox*>("cbBandwidth")->setCurrentIndex(0);
    window.findChild<QSpinBox*>("seNoise")->setValue(-42);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>("bnApply"), Qt::LeftButton);
    ASSERT_TRUE(window.applied());
    BandConditions expected = presetConditions(BandPreset::Light);
    // One edit by hand turns the preset into Custom, while the fields left alone keep their Light
    // values.
    expected.preset = BandPreset::Custom;
    expected.bandwidthHz = 250;
    expected.noiseDb = -42;
    EXPECT_EQ(window.chosen(), expected);

    // Choosing Off keeps the bandwidth; Escape applies nothing.
    window.findChild<QComboBox*>("cbPreset")->setCurrentIndex(static_cast<int>(BandPreset::Off));
    EXPECT_FALSE(window.chosen().on());
    EXPECT_EQ(window.chosen().bandwidthHz, 250);
    // After an earlier Apply, preparing again and pressing Escape must leave applied() false.
    window.prepare(expected);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.applied());
}

// Gathers the item texts in list order so a whole combo can be compared with one QStringList.
QStringList listed(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// What the window hands back goes into the settings file as the dialog's
// caller writes it; read back, it is what was chosen.
BandConditions storedAndReadBack(const BandConditions& chosen, const std::string& expectedLine)
{
    // Each call writes into its own TempFolder, so an earlier stored value cannot be the one read
    // back.
    test::TempFolder folder;
    const std::string path = folder.file(softkeyer::bandConditionsFileName);
    softkeyer::writeBandConditions(path, chosen);
    // The line must end in CRLF, so "SOUND_DEVICE=" only matches an empty value and not the start
    // of "SOUND_DEVICE=USB Audio CODEC".
    EXPECT_NE(folder.read(softkeyer::bandConditionsFileName).find(expectedLine + "\r\n"), std::string::npos)
        << expectedLine;
    return softkeyer::readBandConditions(path);
}

TEST(BandConditionsWindow, theQskBoxIsStoredAndOutlivesAChangeOfPreset)
{
    TfmBandConditions window;
    window.prepare(presetConditions(BandPreset::Medium));
    auto* qsk = window.findChild<QCheckBox*>("chkQsk");
    // A fresh Medium preset leaves the box unticked.
    EXPECT_FALSE(qsk->isChecked()) << "semi break-in unless the user asks for full";
    qsk->setChecked(true);
    // Break-in is the operator's choice, not the band's: a preset leaves it.
    window.findChild<QComboBox*>("cbPreset")->setCurrentIndex(static_cast<int>(BandPreset::Heavy));
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>("bnApply"), Qt::LeftButton);
    ASSERT_TRUE(window.applied());
    BandConditions expected = presetConditions(BandPreset::Heavy);
    expected.qsk = true;
    EXPECT_EQ(window.chosen(), expected);
    // The box is written as QSK=YES or QSK=NO and read back to the same flag.
    EXPECT_EQ(storedAndReadBack(window.chosen(), "QSK=YES"), expected);

    // The same checkbox pointer is still valid after a second prepare(), which ticks it from the
    // stored value.
    window.prepare(expected);
    EXPECT_TRUE(qsk->isChecked()) << "the stored choice shows again";
    qsk->setChecked(false);
    EXPECT_FALSE(storedAndReadBack(window.chosen(), "QSK=NO").qsk);
}

TEST(BandConditionsWindow, theDeviceListShowsTheDevicesAndTheChoiceIsStored)
{
    const std::vector<std::string> devices{"HDA Intel PCH: ALC892 Analog", "USB Audio CODEC"};
    struct Case {
        std::string what;
        std::string stored;   // SOUND_DEVICE as the file holds it
        QStringList listed;
        QString shown;
        std::string chosen;
    };
    // In the third case the stored device is not among those found, so it is appended after them
    // and still shown and chosen.
    const std::vector<Case> cases{
        {"nothing stored: the system's default", "",
         {"System default", "HDA Intel PCH: ALC892 Analog", "USB Audio CODEC"}, "System default", ""},
        {"a device plugged in", "USB Audio CODEC",
         {"System default", "HDA Intel PCH: ALC892 Analog", "USB Audio CODEC"}, "USB Audio CODEC", "USB Audio CODEC"},
        // Unplugged for now: kept, so the rig's card is used again once it is
        // back; the keyer plays on the default meanwhile.
        {"a device not plugged in now", "Rig USB",
         {"System default", "HDA Intel PCH: ALC892 Analog", "USB Audio CODEC", "Rig USB"}, "Rig USB", "Rig USB"},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        // Only PRESET and, when set, SOUND_DEVICE are written; readBandConditions fills in the
        // rest.
        folder.write(softkeyer::bandConditionsFileName,
                     "PRESET=Light\r\n" + (c.stored.empty() ? std::string() : "SOUND_DEVICE=" + c.stored + "\r\n"));
        TfmBandConditions window;
        // The found devices must be set before prepare() so the stored device can be matched
        // against them.
        window.setSoundDevices(devices);
        window.prepare(softkeyer::readBandConditions(folder.file(softkeyer::bandConditionsFileName)));
        const auto* list = window.findChild<QComboBox*>("cbSoundDevice");
        EXPECT_EQ(listed(*list), c.listed) << c.what;
        EXPECT_EQ(list->currentText(), c.shown) << c.what;
        EXPECT_EQ(window.chosen().soundDevice, c.chosen) << c.what;
    }

    // Picking one stores its name; picking the default stores nothing.
    TfmBandConditions window;
    window.setSoundDevices(devices);
    window.prepare(presetConditions(BandPreset::Light));
    auto* list = window.findChild<QComboBox*>("cbSoundDevice");
    // Index 2 is "USB Audio CODEC", because index 0 is always "System default".
    list->setCurrentIndex(2);
    // Changing the preset afterwards keeps the picked device.
    window.findChild<QComboBox*>("cbPreset")->setCurrentIndex(static_cast<int>(BandPreset::Medium));
    EXPECT_EQ(storedAndReadBack(window.chosen(), "SOUND_DEVICE=USB Audio CODEC").soundDevice, "USB Audio CODEC");
    list->setCurrentIndex(0);
    // Picking "System default" writes an empty SOUND_DEVICE value, which reads back as an empty
    // name.
    EXPECT_EQ(storedAndReadBack(window.chosen(), "SOUND_DEVICE=").soundDevice, "");
}

} // namespace
} // namespace zpt
