#include "app/ui/AboutUnit.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "core/Version.h"

namespace zpt {
namespace {

// The picture: the program's name over its letters in Morse, drawn rather than
// shipped as an image file.
class AboutPicture final : public QFrame {
public:
    AboutPicture(const QString& dataFolder, QWidget* parent) : QFrame(parent), dataFolder_(dataFolder)
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        setFixedHeight(149);
        // Laid over the picture's foot, so the box keeps its size; the whole
        // folder is in the tooltip and can be selected and copied.
        files_ = new QLabel(this);
        files_->setObjectName("lblFiles");
        files_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        files_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        files_->setToolTip(dataFolder_);
        QPalette light = files_->palette();
        light.setColor(QPalette::WindowText, QColor(230, 236, 245));
        files_->setPalette(light);
        QFont small = files_->font();
        small.setPixelSize(12);
        files_->setFont(small);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        const QRect foot = contentsRect().adjusted(6, contentsRect().height() - 24, -6, -4);
        files_->setGeometry(foot);
        const QString text = QString("Version %1 \u2014 files in %2").arg(programVersion, dataFolder_);
        files_->setText(files_->fontMetrics().elidedText(text, Qt::ElideMiddle, foot.width()));
    }

    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            QLinearGradient sky(0, 0, 0, height());
            sky.setColorAt(0, QColor(16, 40, 88));
            sky.setColorAt(1, QColor(40, 110, 170));
            p.fillRect(contentsRect(), sky);
            p.setPen(Qt::white);
            QFont title = font();
            title.setPixelSize(34);
            title.setBold(true);
            p.setFont(title);
            p.drawText(contentsRect().adjusted(0, 14, 0, -60), Qt::AlignHCenter | Qt::AlignTop, "ZPT Simulator");
            QFont morse = font();
            morse.setPixelSize(26);
            morse.setBold(true);
            p.setFont(morse);
            p.setPen(QColor(255, 220, 90));
            p.drawText(contentsRect().adjusted(0, 70, 0, -10), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromUtf8("\u2212\u2212\u00b7\u00b7   \u00b7\u2212\u2212\u00b7   \u2212"));
        }
        QFrame::paintEvent(event);
    }

private:
    QString dataFolder_;
    QLabel* files_ = nullptr;
};

} // namespace

TfmAbout::TfmAbout(const std::string& dataFolder, QWidget* parent) : QDialog(parent)
{
    setObjectName("fmAbout");
    setWindowTitle("About ZPT Simulator");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* picture = new AboutPicture(QString::fromStdString(dataFolder), this);
    // The box is 449 pixels wide, wider only if the note needs it to stay on one line.
    picture->setMinimumWidth(449);
    column->addWidget(picture);
    auto* note = new QLabel("A CW contest trainer for the club and ARRL DX CW", this);
    note->setObjectName("lblNote");
    QFont bold = note->font();
    bold.setPixelSize(19);
    bold.setBold(true);
    note->setFont(bold);
    note->setAlignment(Qt::AlignCenter);
    note->setFixedHeight(52);
    column->addWidget(note);
    // A fixed border: the box keeps the size its contents need.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace zpt
