#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace zpt {

// The QSO revision window: the row's received items on the left, the revised
// text typed on the right. Enter or Apply applies it, Escape or Cancel does not.
class TfmReviseQso : public QDialog {
    Q_OBJECT
public:
    explicit TfmReviseQso(QWidget* parent = nullptr);

    // Shows the original items and puts the focus into the revised field, which
    // keeps the text of the previous revision, selected.
    void prepare(const std::string& original);
    // The revised text when the window was applied.
    std::optional<std::string> revisedText() const;
    // Prepares and shows the window modally.
    std::optional<std::string> revise(const std::string& original);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* ebOriginal = nullptr;
    QLineEdit* ebRevised = nullptr;
    QPushButton* bnApply = nullptr;
    QPushButton* bnCancel = nullptr;
};

} // namespace zpt
