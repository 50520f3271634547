// Turns one of the program's Markdown notes into the PDF that the Help menu
// opens. Run during the build, so the documents always match their sources and
// no tool beyond Qt is needed.
//
//   zpt-markdown-pdf INPUT.md OUTPUT.pdf TITLE

#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {

constexpr qreal bodyPointSize = 10.0;
constexpr qreal codePointSize = 8.5;
// The log lines in the user notes are 112 characters wide: blocks with lines
// that long are set small enough to fit the page without wrapping.
constexpr int wideCodeColumns = 90;
constexpr qreal wideCodePointSize = 7.0;

void shrinkCodeBlocks(QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (!format.nonBreakableLines() && !format.hasProperty(QTextFormat::BlockCodeFence))
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat small;
        small.setFontPointSize(block.length() > wideCodeColumns ? wideCodePointSize : codePointSize);
        small.setFontFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        small.setFontFixedPitch(true);
        cursor.mergeCharFormat(small);
    }
}

void ruleTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(0x90, 0x90, 0x90));
            format.setBorderCollapse(true);
            format.setCellPadding(3);
            format.setCellSpacing(0);
            table->setFormat(format);
        }
        ruleTables(child);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Built on machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT.md OUTPUT.pdf TITLE\n", argv[0]);
        return 2;
    }

    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ERROR: cannot read %s: %s\n", argv[1], qPrintable(input.errorString()));
        return 1;
    }

    QTextDocument doc;
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(bodyPointSize);
    doc.setDefaultFont(body);
    doc.setMarkdown(QString::fromUtf8(input.readAll()));
    shrinkCodeBlocks(doc);
    ruleTables(doc.rootFrame());

    const QString outputPath = QString::fromLocal8Bit(argv[2]);
    {
        QPdfWriter writer(outputPath);
        writer.setTitle(QString::fromLocal8Bit(argv[3]));
        writer.setCreator(QStringLiteral("ZPT Simulator"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 16, 18, 16), QPageLayout::Millimeter);
        doc.print(&writer);
    }

    QFile written(outputPath);
    if (!written.exists() || written.size() == 0) {
        std::fprintf(stderr, "ERROR: no PDF was written to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
