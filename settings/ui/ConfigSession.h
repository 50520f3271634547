#pragma once

#include <QDialog>

#include <optional>

#include "settings/SessionConfig.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace zpt {

class Prompts;

// The session configuration window: length or open end, random order, completion
// of a late QSO and the pre-filled name bonus, kept in ConfigRestart.rst.
class TfmConfigSession final : public QDialog {
    Q_OBJECT
public:
    TfmConfigSession(Prompts& prompts, QWidget* parent = nullptr);

    // Shows the window modally for the main window's request; the applied choices, or none.
    std::optional<SessionConfig> execute(const SessionConfigRequest& request);

    QComboBox* cbSessionLength = nullptr;
    QCheckBox* ckbOpenEnd = nullptr;
    QCheckBox* ckbRubberClock = nullptr;
    QCheckBox* ckbPrefillBonus = nullptr;
    QCheckBox* ckbRandom = nullptr;
    QSpinBox* seCallersAtOnce = nullptr;   // kept apart, in PileupRestart.rst
    QPushButton* bnApply = nullptr;
    QPushButton* bnCancel = nullptr;

private:
    void FormActivate();
    void bnApplyClick();
    void cbSessionLengthChange();
    void ckbOpenEndClick(bool checked);
    SessionConfigControls controls() const;
    void showControls(const SessionConfigControls& controls);

    Prompts& prompts_;
    std::string settingsPath_;
    std::string pileupPath_;
    Contest contest_ = Contest::VexilZpt;
    bool applied_ = false;
};

} // namespace zpt
