// What the window shows while it opens is drawn or read without Qt's image
// plugins, and looks as the desktop's style and the program's artwork have it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <link.h>

#include <memory>
#include <string>

#include "app/ui/Application.h"
#include "app/ui/Main.h"

namespace zpt {
namespace {

bool imagePluginLoaded()
{
    bool found = false;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && std::string(info->dlpi_name).find("/imageformats/") != std::string::npos)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

QImage drawnGroup(QStyle* style, const QString& title, bool checkable)
{
    QWidget window;
    window.setStyle(style);
    auto* group = new QGroupBox(title, &window);
    group->setStyle(style);
    group->setCheckable(checkable);
    (new QVBoxLayout(&window))->addWidget(group);
    window.resize(160, 90);
    return window.grab().toImage();
}

TEST(StartupLook, groupFramesAreDrawnAsTheDesktopStyleDrawsThem)
{
    std::unique_ptr<QStyle> startup(newStartupStyle());
    const auto* proxy = qobject_cast<QProxyStyle*>(startup.get());
    ASSERT_NE(proxy, nullptr);
    if (proxy->baseStyle()->name().compare("fusion", Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "the frame is drawn the fast way under Fusion only";
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
    const struct {
        const char* title;
        bool checkable;
    } groups[] = {{"  QSO Entry  ", false}, {"", false}, {"", true}, {"Options", true}};
    for (const auto& g : groups) {
        const QImage expected = drawnGroup(fusion.get(), g.title, g.checkable);
        const QImage drawn = drawnGroup(startup.get(), g.title, g.checkable);
        EXPECT_EQ(drawn, expected) << "\"" << g.title << "\", checkable " << g.checkable;
    }
}

TEST(StartupLook, theMainWindowOpensWithoutLoadingAnImagePlugin)
{
    if (imagePluginLoaded())
        GTEST_SKIP() << "an earlier test in this process read an image";
    QApplication::setStyle(newStartupStyle());
    QApplication::setWindowIcon(programIcon());
    {
        TfmMain window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.grab();   // every widget painted once
        EXPECT_FALSE(imagePluginLoaded());
    }
    QApplication::setWindowIcon(QIcon());
    QApplication::setStyle(QStyleFactory::create("fusion"));
}

TEST(StartupLook, theProgramIconIsTheArtworkAtEverySize)
{
    const QIcon icon = programIcon();
    for (int size : {16, 32, 64, 128}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        const auto at = [&](double x, double y) { return image.pixelColor(int(x * size / 128), int(y * size / 128)); };
        EXPECT_EQ(at(0, 0).alpha(), 0) << size << ": the corners are clear";
        EXPECT_LT(at(64, 30).lightness(), 100) << size << ": the dark face";
        if (size >= 32) {
            EXPECT_GT(at(30, 70).lightness(), 200) << size << ": a headphone";
            const QColor dash = at(35, 96.5);
            EXPECT_GT(dash.red(), 200) << size << ": the orange dah";
            EXPECT_LT(dash.blue(), 100) << size << ": the orange dah";
        }
    }
}

} // namespace
} // namespace zpt
