#pragma once

#include <QDialog>

namespace zpt {

// The about box: a picture over one line of development note; Esc closes it.
class TfmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);
};

} // namespace zpt
