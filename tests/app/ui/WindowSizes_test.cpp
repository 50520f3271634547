// Every window as a user first meets it: no caption, button or field smaller than
// it asks to be, and the fields wide enough for what they usually hold.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/Main.h"
#include "app/ui/QtDialogs.h"
#include "core/MainState.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/PortConnection.h"
#include "keyer/ui/Connect.h"
#include "pool/ui/ImportMembers.h"

namespace zpt {
namespace {

using namespace std::chrono_literals;

// A device path as long as the stable names Linux gives USB serial adapters.
constexpr const char* longDevice = "usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_0001-if00-port0";

// A part of a list or a spin box is sized by its owner, which is measured itself.
bool partOfAnotherControl(const QWidget* widget)
{
    // The walk goes through every ancestor, not just the direct parent, so a widget nested deep
    // inside a list's viewport, a combo box or a spin box is still skipped. The loop ends at the
    // top-level widget, whose parent is null.
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QAbstractSpinBox*>(w))
            return true;
    // No list, combo box or spin box encloses the widget, so it is measured on its own.
    return false;
}

// Labels, buttons, text fields and lists of the window that are smaller than their size hint.
std::vector<std::string> cutControls(QWidget* window)
{
    // Each entry reads as window/name "text" WxH < hintWxH, so one failure message names the
    // control and both sizes.
    std::vector<std::string> cut;
    // findChildren searches recursively, so controls inside nested layouts and group boxes are
    // found too.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo takes hidden parents into account, so controls on a hidden page are not
        // judged.
        if (!w->isVisibleTo(window) || partOfAnotherControl(w))
            continue;
        // Only labels, buttons, line edits, combo boxes and spin boxes are checked. Frames,
        // containers and every other widget kind are passed over.
        auto* label = qobject_cast<QLabel*>(w);
        if (!label && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w))
            continue;
        const QSize hint = w->sizeHint();
        // A word-wrapping label may be narrower than its one-line hint, so its width is not
        // checked. Its height is compared with what it needs at its actual width instead. For
        // example, a wrapped label 200 wide whose heightForWidth(200) is 40 fails only if it is
        // under 40 high.
        const bool wraps = label && label->wordWrap();
        const bool narrow = !wraps && w->width() < hint.width();
        const bool low = wraps ? w->height() < label->heightForWidth(w->width()) : w->height() < hint.height();
        if (narrow || low) {
            // Controls other than labels are read through the "text" property. A control without
            // that property gives an invalid QVariant, which converts to an empty string.
            const QString text = label ? label->text() : w->property("text").toString();
            cut.push_back(window->objectName().toStdString() + "/" + w->objectName().toStdString() + " \"" +
                          text.toStdString() + "\" " + std::to_string(w->width()) + "x" +
                          std::to_string(w->height()) + " < " + std::to_string(hint.width()) + "x" +
                          std::to_string(hint.height()));
        }
    }
    // An empty vector means every checked control is at least as large as it asks to be.
    return cut;
}

// Builds the main window and every dialog afresh for each test, over a temporary folder. The fake
// device folders in it give the port list real entries to show.
struct EveryWindow : ::testing::Test {
    test::TempFolder folder;
    test::FakeWorld world;
    // Created before the dialogs and reset after them, because DialogSeams receives only a raw
    // pointer to it.
    std::unique_ptr<PortConnection> connection;
    std::unique_ptr<TfmMain> fmMain;
    std::unique_ptr<QtDialogs> dialogs;

    void SetUp() override
    {
        ::mkdir(folder.file("dev").c_str(), 0755);
        ::mkdir(folder.file("tty").c_str(), 0755);
        // An empty regular file stands in the fake dev folder as an ordinary port name.
        folder.write("dev/ttyUSB0", "");
        // Extra ports are listed only when they are character devices.
        ASSERT_EQ(::symlink("/dev/null", folder.file(std::string("dev/") + longDevice).c_str()), 0);
        // The extra-ports file holds the full path of the long device, one path per line.
        // thePortListShowsALongDevicePathWhole later searches the port list for exactly this path.
        folder.write(extraPortsFileName, folder.file(std::string("dev/") + longDevice) + "\n");
        connection = std::make_unique<PortConnection>(PortConnectionSetup{
            world.prompts, folder.file("CommRestart.rst"),
            PortSources{folder.file("dev"), folder.file("tty"), folder.file(extraPortsFileName)}, {},
            uiThreadPost(qApp), 2ms});
        // The main window is created first because it becomes the parent of every dialog.
        fmMain = std::make_unique<TfmMain>();
        dialogs = std::make_unique<QtDialogs>(
            fmMain.get(),
            DialogSeams{world.prompts, world.keyer, world.sequencer, world.random, folder.path(), connection.get()});
        // Must come before the findChild on the next lines, which dereferences the import window
        // without checking it was found.
        dialogs->buildEveryWindow();
        // Both import paths lie inside the temporary folder, so preparing the import window writes
        // nothing outside it.
        ImportSetup import;
        import.instructions = importInstruction(Contest::VexilZpt);
        import.settingsPath = folder.file("ImportMembersRestart.rst");
        import.powerListPath = folder.file("ARRL-DX-Powers.txt");
        fmMain->findChild<TfmImportMembers*>()->prepare(import);
    }
    // Resets in the reverse order of creation: the dialogs hold pointers to the main window and
    // the connection.
    void TearDown() override
    {
        // The dialogs go first, while the main window and connection they point to still exist.
        dialogs.reset();
        fmMain.reset();
        connection.reset();
    }

    // Lists the main window and only its direct QDialog children. A window that is not a QDialog,
    // or sits deeper in the tree, is not returned.
    std::vector<QWidget*> windows() const
    {
        std::vector<QWidget*> all{fmMain.get()};
        for (QDialog* dialog : fmMain->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
            all.push_back(dialog);
        return all;
    }

    // A linear search by objectName. It returns nullptr when no window matches, and the callers
    // assert on that.
    QWidget* window(const char* name) const
    {
        for (QWidget* w : windows())
            if (w->objectName() == name)
                return w;
        return nullptr;
    }

    // Waiting until the window is exposed lets its layout settle, so the geometry measured
    // afterwards is final.
    void show(QWidget* w) const
    {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << w->objectName().toStdString();
    }
};

TEST_F(EveryWindow, noCaptionButtonOrFieldIsSmallerThanItAsks)
{
    // The fixed count makes a window that is added or lost fail here, instead of going unchecked.
    ASSERT_EQ(windows().size(), 12u) << "the main window, its ten dialogs and the notes window";
    for (QWidget* w : windows()) {
        show(w);
        // Each cut control is a separate non-fatal failure, so one run reports all of them.
        for (const auto& cut : cutControls(w))
            ADD_FAILURE() << cut;
        // Hiding the window before the next is shown means each window is laid out and measured
        // alone.
        w->hide();
    }
}

TEST_F(EveryWindow, fieldsShowTheirUsualContentWhole)
{
    struct Case {
        const char* window;
        const char* field;
        const char* usual;
    };
    // Typical contents of each field; every field must show its whole text.
    const Case cases[] = {
        {"fmSetupUser", "ebCQMsg", "CQ TEST QX0Z QX0Z TEST"},
        {"fmSetupUser", "ebExchangeMsg", "@ 5NN JOHN 1234"},
        {"fmSetupUser", "ebUserCall", "VE3ABC/P"},
        {"fmImportMembers", "ebSource", "/home/op/ZPT-Simulator/Sample-Vexil-Members.csv"},
        {"fmImportMembers", "ebDest", "/home/op/ZPT-Simulator/CallersSourceData.txt"},
        {"fmConnect", "Memo1", "The Arduino is setup to use: 9600,8,1,None."},
    };
    for (const auto& c : cases) {
        QWidget* w = window(c.window);
        ASSERT_TRUE(w) << c.window;
        show(w);
        // The field is looked up as a QLineEdit, so a field of any other type fails the assertion
        // below.
        auto* field = w->findChild<QLineEdit*>(c.field);
        ASSERT_TRUE(field) << c.field;
        // The text plus the frame and the margins round it.
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(c.usual) + 8)
            << c.window << "/" << c.field << " \"" << c.usual << '"';
        w->hide();
    }
}

TEST_F(EveryWindow, thePortListShowsALongDevicePathWhole)
{
    QWidget* w = window("fmConnect");
    show(w);
    auto* ports = w->findChild<QComboBox*>("cbPorts");
    // The full path as written to the extra-ports file in SetUp; findText returns -1 if the list
    // does not hold it.
    const int item = ports->findText(QString::fromStdString(folder.file(std::string("dev/") + longDevice)));
    ASSERT_GE(item, 0);
    // Unlike the field check, no allowance is added for the frame, so the combo box only needs to
    // be as wide as the text.
    EXPECT_GE(ports->width(), ports->fontMetrics().horizontalAdvance(ports->itemText(item)));
}

TEST_F(EveryWindow, theMainWindowOpensWithAllEightColumnsInSight)
{
    show(fmMain.get());
    QTableWidget* list = fmMain->lvLog;
    // The header's length is the sum of its column widths. A viewport at least that wide shows
    // every column without horizontal scrolling.
    EXPECT_GE(list->viewport()->width(), list->horizontalHeader()->length());
    // Still so once the rows fill the list and its scroll bar appears.
    for (int i = 0; i < 40; ++i)
        fmMain->addLoggedQso(LoggedQsoRow{"2026-12-15", "1405", "QX0Z", "JOHN", "1234", "VE3ABC/P     ",
                                          "BARTHOLOMEW  ", "12345 "});
    // Processing events lets the list lay out again after the rows are added, before it is
    // measured.
    QApplication::processEvents();
    EXPECT_GE(list->viewport()->width(), list->horizontalHeader()->length());
}

TEST_F(EveryWindow, theImportCaptionsStandOverTheirOwnLists)
{
    QWidget* w = window("fmImportMembers");
    show(w);
    // Each caption above, and centred within, the list or lists it names.
    struct Case {
        const char* caption;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"Min", "cbMinSpeed", "cbMinSpeed"},   {"Max", "cbMaxSpeed", "cbMaxSpeed"},
        {"Min", "cbMinVolume", "cbMinVolume"}, {"Max", "cbMaxVolume", "cbMaxVolume"},
        {"Code Speed", "cbMinSpeed", "cbMaxSpeed"}, {"Volume (%)", "cbMinVolume", "cbMaxVolume"},
    };
    for (const auto& c : cases) {
        // For a caption over a single list, first and last name the same combo box, so first
        // equals last.
        const QRect first = w->findChild<QComboBox*>(c.first)->geometry();
        const QRect last = w->findChild<QComboBox*>(c.last)->geometry();
        bool over = false;
        for (QLabel* label : w->findChildren<QLabel*>()) {
            const QRect at = label->geometry();
            // A caption counts when its bottom is at or above the first list's top and its centre
            // lies between the first list's left edge and the last list's right edge. Several
            // labels read "Min" or "Max"; any one of them that is placed this way is enough.
            over = over || (label->text() == c.caption && at.bottom() <= first.top() &&
                            at.center().x() >= first.left() && at.center().x() <= last.right());
        }
        EXPECT_TRUE(over) << '"' << c.caption << "\" over " << c.first;
    }
}

TEST_F(EveryWindow, theImportWindowStartsInSource)
{
    QWidget* w = window("fmImportMembers");
    show(w);
    // Making the window active is what lets it hand focus to its first focus widget.
    QApplication::setActiveWindow(w);
    EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit*>("ebSource"));
}

TEST_F(EveryWindow, theAboutBoxKeepsItsNoteOnOneLine)
{
    QWidget* w = window("fmAbout");
    show(w);
    auto* note = w->findChild<QLabel*>("lblNote");
    EXPECT_FALSE(note->wordWrap());
    EXPECT_GE(note->width(), note->sizeHint().width());
    EXPECT_GE(w->width(), 449);
    EXPECT_EQ(w->height(), 204);
}

} // namespace
} // namespace zpt
