/*
 * Builds the log viewer with a pair of radio buttons, a fixed-pitch, non-wrapping log box and a
 * read-only notes box filled once in the constructor. loadLog keeps its own copy of the lines and
 * resets the choice to the complete log. refillLogView passes that copy through filterLog with the
 * filter of the checked button. Each click on a radio refills the box, and showLog loads before it
 * runs the dialog modally.
 */
#include "session/ui/ViewLog.h"

#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "session/LogViewer.h"

namespace zpt {
namespace {

// Joins the lines with '\n', converting each from the local 8-bit encoding with its explicit
// length, so the whole std::string is converted; an empty vector gives an empty text.
QString joinedLines(const std::vector<std::string>& lines)
{
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : lines)
        text.append(QString::fromLocal8Bit(line.c_str(), static_cast<qsizetype>(line.size())));
    return text.join('\n');
}

} // namespace

TfmViewLog::TfmViewLog(QWidget* parent) : QDialog(parent)
{
    setObjectName("fmViewLog");
    setWindowTitle(currentLogCaption);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    auto* gbShow = new QGroupBox(this);
    gbShow->setObjectName("rgShowControl");
    // As high as its items need with the desktop's font (about 41 pixels), no lower.
    gbShow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* radios = new QHBoxLayout(gbShow);
    radios->setContentsMargins(9, 4, 9, 4);
    rbComplete = new QRadioButton("Show Complete Log", gbShow);
    rbComplete->setObjectName("rbShowCompleteLog");
    rbErrors = new QRadioButton("Show Only Log Errors ", gbShow);
    rbErrors->setObjectName("rbShowOnlyLogErrors");
    radios->addWidget(rbComplete, 1);
    radios->addWidget(rbErrors, 1);
    rgShowControl = new QButtonGroup(this);
    // The button ids are the LogFilter values, but rgShowControlClick ignores the id and reads
    // rbErrors, so the ids only need to stay distinct.
    rgShowControl->addButton(rbComplete, static_cast<int>(LogFilter::Complete));
    rgShowControl->addButton(rbErrors, static_cast<int>(LogFilter::ErrorsOnly));
    // Matches the state loadLog resets to, so a fresh viewer and a reloaded one start alike.
    rbComplete->setChecked(true);

    moLogView = new QPlainTextEdit(this);
    moLogView->setObjectName("moLogView");
    QFont fixed("Courier New", 8, QFont::Bold);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    moLogView->setFont(fixed);
    moLogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    moLogView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    moLogView->setMinimumHeight(330);

    moNotes = new QPlainTextEdit(this);
    moNotes->setObjectName("moNotes");
    moNotes->setReadOnly(true);
    moNotes->setFixedHeight(62);
    moNotes->setBackgroundRole(QPalette::Window);
    moNotes->viewport()->setBackgroundRole(QPalette::Window);
    // Copied into a std::vector<std::string> because joinedLines only takes that type.
    std::vector<std::string> notes(logViewerNotes().begin(), logViewerNotes().end());
    moNotes->setPlainText(joinedLines(notes));

    auto* column = new QVBoxLayout(this);
    column->addWidget(gbShow);
    column->addWidget(moLogView, 1);
    column->addWidget(moNotes);
    resize(879, 466);

    connect(rgShowControl, &QButtonGroup::idClicked, this, &TfmViewLog::rgShowControlClick);
}

void TfmViewLog::loadLog(const std::string& caption, const std::vector<std::string>& lines)
{
    setWindowTitle(QString::fromLocal8Bit(caption.c_str()));
    moLogView->clear();
    // setChecked does not emit idClicked, so the box is refilled explicitly below rather than by
    // the click handler.
    rbComplete->setChecked(true);
    // The stored copy is what every later refill filters, so switching to errors only and back
    // restores every line.
    viewerLines_ = lines;
    refillLogView();
}

void TfmViewLog::showLog(const std::string& caption, const std::vector<std::string>& lines)
{
    loadLog(caption, lines);
    // Blocks until the dialog is closed; the lines stay stored for a later refill.
    exec();
}

void TfmViewLog::refillLogView()
{
    const auto filter = rbErrors->isChecked() ? LogFilter::ErrorsOnly : LogFilter::Complete;
    moLogView->setPlainText(joinedLines(filterLog(viewerLines_, filter)));
    // Each refill scrolls back to the first line instead of keeping the old position.
    moLogView->moveCursor(QTextCursor::Start);
    moLogView->ensureCursorVisible();
}

void TfmViewLog::rgShowControlClick() { refillLogView(); }

} // namespace zpt
