#pragma once

#include <QDialog>

#include <string>

namespace zpt {

// The about box: a picture over one line of development note; Esc closes it.
// The picture's foot names the version and the folder the program keeps its
// files in (the program folder, or the user's data folder when installed).
class TfmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(const std::string& dataFolder, QWidget* parent = nullptr);
};

} // namespace zpt
