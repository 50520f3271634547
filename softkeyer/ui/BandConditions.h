#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "softkeyer/BandConditions.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace zpt {

// "Band Conditions": what the software keyer's receiver hears besides the
// callers. The hardware keyer plays a clean tone; the window says so.
class TfmBandConditions : public QDialog {
    Q_OBJECT
public:
    explicit TfmBandConditions(QWidget* parent = nullptr);

    // The sound devices offered besides the system's default.
    void setSoundDevices(const std::vector<std::string>& devices);
    // Shows the conditions in the controls, not applied yet.
    void prepare(const softkeyer::BandConditions& conditions);
    // Prepares and shows the window modally; the chosen conditions when applied.
    std::optional<softkeyer::BandConditions> showFor(const softkeyer::BandConditions& conditions);

    bool applied() const { return applied_; }
    softkeyer::BandConditions chosen() const;

private:
    void cbPresetChange(int index);
    void singleSettingChange();
    void bnApplyClick();
    void bnCancelClick();

    bool applied_ = false;
    bool filling_ = false;
    QComboBox* cbPreset = nullptr;
    QSpinBox* seNoise = nullptr;
    QComboBox* cbBandwidth = nullptr;
    QCheckBox* chkFading = nullptr;
    QSpinBox* seFadingDepth = nullptr;
    QDoubleSpinBox* seDopplerSpread = nullptr;
    QSpinBox* seFlutter = nullptr;
    QSpinBox* seStatic = nullptr;
    QSpinBox* seInterference = nullptr;
    QCheckBox* chkQsk = nullptr;
    QComboBox* cbSoundDevice = nullptr;
    QPushButton* bnApply = nullptr;
    QPushButton* bnCancel = nullptr;
};

} // namespace zpt
