#pragma once

#include <QDialog>

#include "settings/OperatorInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zpt {

// "Setting Up User Information": the operator's station data and message texts.
class TfmSetupUser : public QDialog {
    Q_OBJECT
public:
    explicit TfmSetupUser(QWidget* parent = nullptr);

    // Fills the window for this showing and activates it (without showing it).
    void prepare(const std::string& userRestartPath, Contest contest);
    // Prepares, shows the window modally; true when applied.
    bool showFor(const std::string& userRestartPath, Contest contest);

    const OperatorInfoForm& form() const { return form_; }

private:
    void ebUserCallChange();
    void ebUserNameChange();
    void ebUserNumberChange();
    void cbUserStateProvinceChange();
    void bnApplyClick();
    void bnCancelClick();
    void showInfo();
    void takeInfo();
    OperatorInfo shownInfo() const;
    void showExchange();
    // The required fields still empty, named under the fields; true when none is.
    bool showMissing();
    QWidget* fieldLabelled(const std::string& label) const;

    OperatorInfoForm form_;
    QLineEdit* ebUserCall = nullptr;
    QLineEdit* ebUserName = nullptr;
    QLineEdit* ebUserNumber = nullptr;
    QComboBox* cbUserStateProvince = nullptr;
    QComboBox* cbUserPitch = nullptr;
    QComboBox* cbUserSToneVol = nullptr;
    QComboBox* cbUserSpeed = nullptr;
    QLineEdit* ebCQMsg = nullptr;
    QLineEdit* ebExchangeMsg = nullptr;
    QLineEdit* ebTUMsg = nullptr;
    QLineEdit* ebRequestCall = nullptr;
    QLabel* lblReqName = nullptr;
    QLineEdit* ebRequestName = nullptr;
    QLabel* lblReqNum = nullptr;
    QLineEdit* ebRequestNumber = nullptr;
    QLabel* lblMissing = nullptr;
    QPushButton* bnApply = nullptr;
    QPushButton* bnCancel = nullptr;
};

} // namespace zpt
