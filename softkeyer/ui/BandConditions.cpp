/*
 * Builds the modal Band Conditions dialog for the software keyer and moves a BandConditions value
 * between the dialog and its controls. prepare clamps the given value with withinRanges and writes
 * it into the controls while filling_ is set, so the change handlers ignore those writes. showFor
 * calls prepare, runs the dialog, and returns chosen() only when Apply has set applied_. Choosing
 * a named preset refills the controls from that preset, and editing any one setting by hand
 * switches the preset box to Custom.
 */
#include "softkeyer/ui/BandConditions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/ui/Widgets.h"

namespace zpt {
namespace {

using softkeyer::BandConditions;
using softkeyer::BandPreset;

// The preset combo's items follow this array, so combo index i means presets[i]. prepare and
// singleSettingChange cast the enum straight to an index, so this order has to match BandPreset's
// numeric values.
constexpr BandPreset presets[] = {BandPreset::Off, BandPreset::Light, BandPreset::Medium, BandPreset::Heavy,
                                  BandPreset::Custom};

// Creates a spin box owned by parent, with the range lo to hi, the given suffix, and name as its
// object name so it can be found by name.
QSpinBox* makeSpin(QWidget* parent, const char* name, int lo, int hi, const char* suffix)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(lo, hi);
    spin->setSuffix(suffix);
    return spin;
}

} // namespace

TfmBandConditions::TfmBandConditions(QWidget* parent) : QDialog(parent)
{
    setObjectName("fmBandConditions");
    setWindowTitle("Band Conditions");
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* note = new QLabel("These conditions are for the software keyer (SoftKeyer): its callers are heard "
                            "through a receiver with band noise, fading, static and interference while a "
                            "session runs. The hardware keyer plays a clean tone.",
                            this);
    note->setObjectName("lbNote");
    note->setWordWrap(true);
    column->addWidget(note);

    auto* group = new QGroupBox("  Band  ", this);
    auto* form = new QFormLayout(group);
    cbPreset = new QComboBox(group);
    cbPreset->setObjectName("cbPreset");
    for (BandPreset p : presets)
        cbPreset->addItem(QString::fromLatin1(softkeyer::presetName(p).data(),
                                              static_cast<int>(softkeyer::presetName(p).size())));
    form->addRow("Conditions", cbPreset);
    seNoise = makeSpin(group, "seNoise", BandConditions::quietestNoiseDb, BandConditions::loudestNoiseDb, " dB");
    // Qt shows special value text when the box sits at its minimum, so "No noise" replaces
    // quietestNoiseDb.
    seNoise->setSpecialValueText("No noise");
    form->addRow("Noise below the loudest caller", seNoise);
    cbBandwidth = new QComboBox(group);
    cbBandwidth->setObjectName("cbBandwidth");
    for (int hz : BandConditions::bandwidths)
        cbBandwidth->addItem(QString::number(hz) + " Hz", hz);
    form->addRow("Receiver bandwidth", cbBandwidth);
    chkFading = new QCheckBox("Fading", group);
    chkFading->setObjectName("chkFading");
    seFadingDepth = makeSpin(group, "seFadingDepth", 0, 100, " %");
    auto* fadingRow = new QHBoxLayout;
    fadingRow->addWidget(chkFading);
    fadingRow->addWidget(new QLabel("depth", group));
    fadingRow->addWidget(seFadingDepth);
    form->addRow("Slow fading", fadingRow);
    seDopplerSpread = new QDoubleSpinBox(group);
    seDopplerSpread->setObjectName("seDopplerSpread");
    seDopplerSpread->setRange(BandConditions::slowestSpreadHz, BandConditions::fastestSpreadHz);
    seDopplerSpread->setDecimals(2);
    seDopplerSpread->setSingleStep(0.05);
    seDopplerSpread->setSuffix(" Hz");
    seDopplerSpread->setToolTip("How fast the signals fade: about 0.1 Hz on a quiet path, 0.5 Hz on a "
                                "moderate one, 1 Hz on a disturbed one");
    form->addRow("Doppler spread", seDopplerSpread);
    seFlutter = makeSpin(group, "seFlutter", 0, 100, " % of callers");
    form->addRow("Fast flutter", seFlutter);
    seStatic = makeSpin(group, "seStatic", 0, 30, " bursts a minute");
    form->addRow("Static crashes", seStatic);
    seInterference = makeSpin(group, "seInterference", 0, 600, " stations an hour");
    form->addRow("Interference", seInterference);
    column->addWidget(group);

    chkQsk = new QCheckBox("QSK (hear the band between the elements of your own message)", this);
    chkQsk->setObjectName("chkQsk");
    chkQsk->setToolTip("Off: the band comes back after your message, as with semi break-in");
    column->addWidget(chkQsk);

    auto* deviceRow = new QFormLayout;
    cbSoundDevice = new QComboBox(this);
    cbSoundDevice->setObjectName("cbSoundDevice");
    // The empty data of the default item becomes an empty soundDevice string in chosen.
    cbSoundDevice->addItem("System default", QString());
    deviceRow->addRow("Sound device", cbSoundDevice);
    column->addLayout(deviceRow);

    bnApply = makeButton(this, "Apply", "bnApply");
    bnCancel = makeButton(this, "Cancel", "bnCancel");
    column->addLayout(buttonRow({bnApply, bnCancel}));

    // QSK and the sound device are left out of the connections below, so changing them never turns
    // the preset to Custom.
    connect(cbPreset, &QComboBox::currentIndexChanged, this, &TfmBandConditions::cbPresetChange);
    for (QSpinBox* spin : {seNoise, seFadingDepth, seFlutter, seStatic, seInterference})
        connect(spin, &QSpinBox::valueChanged, this, &TfmBandConditions::singleSettingChange);
    connect(seDopplerSpread, &QDoubleSpinBox::valueChanged, this, &TfmBandConditions::singleSettingChange);
    connect(cbBandwidth, &QComboBox::currentIndexChanged, this, &TfmBandConditions::singleSettingChange);
    connect(chkFading, &QCheckBox::toggled, this, &TfmBandConditions::singleSettingChange);
    connect(bnApply, &QPushButton::clicked, this, &TfmBandConditions::bnApplyClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmBandConditions::bnCancelClick);
}

void TfmBandConditions::setSoundDevices(const std::vector<std::string>& devices)
{
    // The list is rebuilt from scratch on each call, with the default item always first.
    cbSoundDevice->clear();
    cbSoundDevice->addItem("System default", QString());
    for (const std::string& d : devices)
        cbSoundDevice->addItem(QString::fromLocal8Bit(d.c_str()), QString::fromLocal8Bit(d.c_str()));
}

void TfmBandConditions::prepare(const BandConditions& given)
{
    // Reset here so that a Cancel after an earlier Apply makes showFor return nothing.
    applied_ = false;
    const BandConditions c = softkeyer::withinRanges(given);
    // While set, the writes below neither flip the preset to Custom through singleSettingChange
    // nor re-enter cbPresetChange when cbPreset changes.
    filling_ = true;
    cbPreset->setCurrentIndex(static_cast<int>(c.preset));
    seNoise->setValue(c.noiseDb);
    cbBandwidth->setCurrentIndex(cbBandwidth->findData(c.bandwidthHz));
    chkFading->setChecked(c.fading);
    seFadingDepth->setValue(c.fadingDepth);
    seDopplerSpread->setValue(c.dopplerSpreadHz);
    seFlutter->setValue(c.flutterShare);
    seStatic->setValue(c.staticPerMinute);
    seInterference->setValue(c.interferencePerHour);
    chkQsk->setChecked(c.qsk);
    // A device not plugged in now stays chosen until the user picks another.
    const QString device = QString::fromLocal8Bit(c.soundDevice.c_str());
    // A stored device missing from the list, for example one named X, is appended as X. An empty
    // name matches the default item, so nothing is added for it.
    if (cbSoundDevice->findData(device) < 0)
        cbSoundDevice->addItem(device, device);
    cbSoundDevice->setCurrentIndex(cbSoundDevice->findData(device));
    filling_ = false;
}

std::optional<BandConditions> TfmBandConditions::showFor(const BandConditions& conditions)
{
    prepare(conditions);
    // Blocks until Apply (accept) or Cancel or closing (reject) ends the dialog.
    exec();
    if (!applied_)
        return std::nullopt;
    return chosen();
}

BandConditions TfmBandConditions::chosen() const
{
    BandConditions c;
    // An index of -1, meaning nothing is selected, falls back to presets[0] rather than reading
    // out of bounds.
    c.preset = presets[std::max(0, cbPreset->currentIndex())];
    c.noiseDb = seNoise->value();
    c.bandwidthHz = cbBandwidth->currentData().toInt();
    c.fading = chkFading->isChecked();
    c.fadingDepth = seFadingDepth->value();
    c.flutterShare = seFlutter->value();
    c.staticPerMinute = seStatic->value();
    c.interferencePerHour = seInterference->value();
    c.dopplerSpreadHz = seDopplerSpread->value();
    c.qsk = chkQsk->isChecked();
    c.soundDevice = cbSoundDevice->currentData().toString().toLocal8Bit().toStdString();
    return c;
}

void TfmBandConditions::cbPresetChange(int index)
{
    // prepare below sets cbPreset while filling_ is on, and this check stops that call from
    // recursing. Custom returns early so the hand-made values stay as they are.
    if (filling_ || index < 0 || presets[index] == BandPreset::Custom)
        return;
    // A named preset shows the settings behind it; Custom keeps what is there.
    BandConditions c = softkeyer::presetConditions(presets[index]);
    // Off keeps the bandwidth now shown rather than the one in the preset's settings.
    if (presets[index] == BandPreset::Off)
        c.bandwidthHz = cbBandwidth->currentData().toInt();
    c.qsk = chkQsk->isChecked();   // the operator's, not the band's
    // The chosen device also survives a preset change, since prepare rewrites every control.
    c.soundDevice = cbSoundDevice->currentData().toString().toLocal8Bit().toStdString();
    // prepare clears applied_, so its value is saved before the call and restored after it.
    const bool applied = applied_;
    prepare(c);
    applied_ = applied;
}

void TfmBandConditions::singleSettingChange()
{
    // Any setting changed by hand makes the mix the user's own.
    if (!filling_)
        cbPreset->setCurrentIndex(static_cast<int>(BandPreset::Custom));
}

void TfmBandConditions::bnApplyClick()
{
    // Set before accept so that showFor, once exec returns, returns chosen() instead of nothing.
    applied_ = true;
    accept();
}

void TfmBandConditions::bnCancelClick() { reject(); }

} // namespace zpt
