#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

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

    window.prepare(presetConditions(BandPreset::Medium));
    EXPECT_EQ(window.chosen(), presetConditions(BandPreset::Medium));
    auto* preset = window.findChild<QComboBox*>("cbPreset");
    preset->setCurrentIndex(static_cast<int>(BandPreset::Heavy));
    EXPECT_EQ(window.chosen(), presetConditions(BandPreset::Heavy));
    EXPECT_EQ(window.findChild<QSpinBox*>("seStatic")->value(), presetConditions(BandPreset::Heavy).staticPerMinute);
}

TEST(BandConditionsWindow, aSettingChangedByHandMakesTheMixCustomAndApplyReturnsIt)
{
    TfmBandConditions window;
    window.prepare(presetConditions(BandPreset::Light));
    window.findChild<QComboBox*>("cbBandwidth")->setCurrentIndex(0);
    window.findChild<QSpinBox*>("seNoise")->setValue(-42);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>("bnApply"), Qt::LeftButton);
    ASSERT_TRUE(window.applied());
    BandConditions expected = presetConditions(BandPreset::Light);
    expected.preset = BandPreset::Custom;
    expected.bandwidthHz = 250;
    expected.noiseDb = -42;
    EXPECT_EQ(window.chosen(), expected);

    // Choosing Off keeps the bandwidth; Escape applies nothing.
    window.findChild<QComboBox*>("cbPreset")->setCurrentIndex(static_cast<int>(BandPreset::Off));
    EXPECT_FALSE(window.chosen().on());
    EXPECT_EQ(window.chosen().bandwidthHz, 250);
    window.prepare(expected);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.applied());
}

} // namespace
} // namespace zpt
