#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QPushButton;

namespace zpt {

// "Contest Selection": which contest the program trains for.
class TfmSelectContest : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelectContest(QWidget* parent = nullptr);

    // Selects the current contest (no selection for an unknown name), not applied yet.
    void prepare(const std::string& currentName);
    // Prepares and shows the window modally; the chosen name when applied.
    std::optional<std::string> showFor(const std::string& currentName);

    bool applied() const { return applied_; }
    std::string chosenName() const;

private:
    void bnApplyClick();
    void bnCancelClick();

    bool applied_ = false;
    QComboBox* cbSelContest = nullptr;
    QPushButton* bnApply = nullptr;
    QPushButton* bnCancel = nullptr;
};

} // namespace zpt
