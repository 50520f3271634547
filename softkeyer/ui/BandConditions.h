#pragma once

#include <QDialog>

#include <optional>

#include "softkeyer/BandConditions.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace zpt {

// "Band Conditions": what the software keyer's receiver hears besides the
// callers. The hardware keyer plays a clean tone; the window says so.
class TfmBandConditions : public QDialog {
    Q_OBJECT
public:
    explicit TfmBandConditions(QWidget* parent = nullptr);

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
    QSpinBox* seFlutter = nullptr;
    QSpinBox* seStatic = nullptr;
    QSpinBox* seInterference = nullptr;
    QPushButton* bnApply = nullptr;
    QPushButton* bnCancel = nullptr;
};

} // namespace zpt
