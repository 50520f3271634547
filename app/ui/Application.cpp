#include "app/ui/Application.h"

#include <qdrawutil.h>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QIconEngine>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <exception>

#include "core/Version.h"

namespace zpt {
namespace {

// An icon drawn at whatever size is asked. Images read from files would load
// every image plugin Qt has (and the SVG library) while the window opens;
// drawn, they cost a few shapes.
class DrawnIcon final : public QIconEngine {
public:
    using Draw = void (*)(QPainter&, bool rightToLeft);
    DrawnIcon(Draw draw, qreal designSize, QList<QSize> sizes) : draw_(draw), design_(designSize), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / design_, rect.height() / design_);
        draw_(*painter, QGuiApplication::layoutDirection() == Qt::RightToLeft);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    QIconEngine* clone() const override { return new DrawnIcon(*this); }

private:
    Draw draw_;
    qreal design_;
    QList<QSize> sizes_;
};

// desktop/ZPT-Simulator.svg, the picture the desktop shows, on its 128-unit grid:
// headphones over "C" and "W" in Morse.
void drawProgramIcon(QPainter& p, bool)
{
    QLinearGradient face(0, 6, 0, 122);
    face.setColorAt(0, QColor(0x24, 0x47, 0x6b));
    face.setColorAt(1, QColor(0x14, 0x2a, 0x40));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(6, 6, 116, 116), 22, 22);

    const QColor light(0xe8, 0xee, 0xf4);
    QPainterPath band(QPointF(30, 62));
    band.lineTo(30, 54);
    band.arcTo(QRectF(30, 20, 68, 68), 180, -180);
    band.lineTo(98, 62);
    p.strokePath(band, QPen(light, 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(light);
    p.drawRoundedRect(QRectF(22, 58, 16, 24), 6, 6);
    p.drawRoundedRect(QRectF(90, 58, 16, 24), 6, 6);

    p.setBrush(QColor(0xf2, 0xa9, 0x3b));
    p.drawRoundedRect(QRectF(24, 92, 22, 9), 4.5, 4.5);
    p.drawEllipse(QPointF(55, 96.5), 4.5, 4.5);
    p.drawRoundedRect(QRectF(64, 92, 22, 9), 4.5, 4.5);
    p.drawEllipse(QPointF(95, 96.5), 4.5, 4.5);
    p.setBrush(QColor(0x7f, 0xc8, 0xa9));
    p.drawEllipse(QPointF(40, 112), 3.5, 3.5);
    p.drawRoundedRect(QRectF(48, 108.5, 18, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(70, 108.5, 18, 7), 3.5, 3.5);
}

// The arrow a menu bar shows when its menus do not fit: two chevrons pointing
// the way the text runs, on a 16-unit grid.
void drawOverflowArrow(QPainter& p, bool rightToLeft)
{
    if (rightToLeft) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QGuiApplication::palette().color(QPalette::WindowText), 1.5, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (qreal x : {4.0, 8.5}) {
        const QPointF chevron[] = {{x, 4.5}, {x + 3.5, 8}, {x, 11.5}};
        p.drawPolyline(chevron, 3);
    }
}

// The desktop's own style, less the image plugins it would load as the window
// opens: the first image Qt reads by file name loads every plugin it has (GIF,
// JPEG, SVG with its library, ...), although the style's images are all PNG.
class StartupStyle final : public QProxyStyle {
public:
    StartupStyle() { fusion_ = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0; }

    // Every menu bar asks for its overflow arrow when it is made.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon != SP_ToolBarHorizontalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        return QIcon(new DrawnIcon(drawOverflowArrow, 16, {QSize(16, 16), QSize(32, 32)}));
    }

    // Fusion draws a group's frame from an image; here the same image, read as
    // the PNG it is, in the same place.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameGroupBox && fusion_ && !groupFrame().isNull()) {
            const auto* group = qobject_cast<const QGroupBox*>(widget);
            const bool untitled = group && !group->isCheckable() && group->title().isEmpty();
            const int top = (untitled ? 0
                                      : std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                                                 option->fontMetrics.height())) +
                            groupTopMargin;
            qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), groupFrame());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static constexpr int groupTopMargin = 3;

    const QPixmap& groupFrame() const
    {
        if (!frameRead_) {
            frameRead_ = true;
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"), "png");
            reader.setAutoDetectImageFormat(false);
            frame_ = QPixmap::fromImage(reader.read());
        }
        return frame_;
    }

    bool fusion_ = false;
    mutable bool frameRead_ = false;
    mutable QPixmap frame_;
};

} // namespace

QStyle* newStartupStyle() { return new StartupStyle; }

QIcon programIcon()
{
    return QIcon(new DrawnIcon(drawProgramIcon, 128,
                               {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)}));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("ZPT Simulator");
    setApplicationVersion(programVersion);
    // The desktop finds the menu entry, and with it the icon, by this name.
    setDesktopFileName(zpt::desktopFileName);
    setWindowIcon(programIcon());
    // A style asked for on the command line (-style) or by QT_STYLE_OVERRIDE is left alone.
    if (qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE") && !arguments().contains(QStringLiteral("-style")))
        setStyle(newStartupStyle());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showStandardError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showStandardError("An unexpected error stopped the action.");
    }
    return false;
}

void showStandardError(const QString& text)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

} // namespace zpt
