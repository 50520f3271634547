#include "app/ui/Main.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Trainer.h"
#include "core/Prompts.h"
#include "core/ui/Widgets.h"
#include "app/ui/StatisticsModule.h"
#include "session/ui/OpenStatistics.h"

namespace zpt {

BonusLight::BonusLight(QWidget* parent) : QWidget(parent)
{
    setFixedSize(17, 17);
    setToolTip("Green/Red open/closed status of bonus name window");
    QSizePolicy keep = sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    setSizePolicy(keep);
}

void BonusLight::setOpen(bool open)
{
    open_ = open;
    update();
}

void BonusLight::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(open_ ? QColor(0, 255, 0) : QColor(255, 0, 0));
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

namespace {

QPushButton* functionKey(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
    b->setMinimumWidth(89);
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(false);
    return b;
}

QPushButton* controlButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(57);
    return b;
}

constexpr int columnCount = logColumnCount;

} // namespace

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("fmMain");
    setWindowTitle("ZPT Simulator");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont sans = font();
    sans.setPointSize(8);
    setFont(sans);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    buildLogGroup(central);
    buildEntryGroup(central);
    buildControlGroup(central);
    column->addWidget(lvLog->parentWidget(), 1);
    column->addWidget(gbEntry);
    column->addWidget(gbControl);
    setCentralWidget(central);
    // Group captions are bold, their contents in the window's font unless they ask for more.
    QFont normal = sans;
    normal.setWeight(QFont::Normal);
    QFont bold = sans;
    bold.setBold(true);
    for (QGroupBox* group : {static_cast<QGroupBox*>(lvLog->parentWidget()), gbEntry, gbControl}) {
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_SetFont))
                child->setFont(normal);
        group->setFont(bold);
    }
    buildMenu();
    lblLiveScore = new QLabel(this);
    lblLiveScore->setObjectName("lblLiveScore");
    statusBar()->addWidget(lblLiveScore, 1);
    statusBar()->setSizeGripEnabled(false);

    tmSession = new QTimer(this);
    tmSession->setObjectName("tmSession");
    tmSession->setInterval(1000);
    connect(tmSession, &QTimer::timeout, this, &TfmMain::tmSessionTimer);
    tmBonus = new QTimer(this);
    tmBonus->setObjectName("tmBonus");
    tmBonus->setInterval(1000);
    connect(tmBonus, &QTimer::timeout, this, &TfmMain::tmBonusTimer);

    fitListColumns();
    // Before a layout is stored the window opens wide enough for all eight columns.
    const int listWidth = lvLog->horizontalHeader()->length() + 2 * lvLog->frameWidth() +
                          lvLog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvLog);
    lvLog->setMinimumWidth(listWidth);
    const QSize wide = sizeHint();
    lvLog->setMinimumWidth(0);
    resize(std::max(488, wide.width()), std::max(415, wide.height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmMain::buildLogGroup(QWidget* parent)
{
    auto* gbLog = new QGroupBox("  Logged QSOs  ", parent);
    gbLog->setObjectName("gbLog");
    gbLog->setMinimumHeight(181);
    lvLog = new QTableWidget(0, columnCount, gbLog);
    lvLog->setObjectName("lvLog");
    lvLog->setHorizontalHeaderLabels(
        {"Date", "UTC", "Sent Call", "Sent Name", "Sent Nr", "Rcvd Call", "Rcvd Name", "Rcvd Nr"});
    lvLog->verticalHeader()->hide();
    lvLog->setShowGrid(true);
    lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLog->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list takes the keyboard only when F12 hands it over; a click leaves it with the entry field.
    lvLog->setFocusPolicy(Qt::NoFocus);
    lvLog->installEventFilter(this);
    connect(lvLog, &QTableWidget::cellDoubleClicked, this, &TfmMain::lvLogDblClick);
    lvLog->verticalHeader()->setDefaultSectionSize(lvLog->fontMetrics().height() + 4);
    (new QVBoxLayout(gbLog))->addWidget(lvLog);
}

void TfmMain::fitListColumns()
{
    // Each column as wide as the longer of its captions (both contests) and the
    // text it usually shows; the received fields come padded with blanks.
    const QStringList usual = {"2026-12-15", "2359",          "VE3ABC/P",      "BARTHOLOMEW", "12345",
                               "VE3ABC/P     ", "BARTHOLOMEW  ", "12345 "};
    const QStringList captions[] = {
        {"Date", "UTC", "Sent Call", "Sent Name", "Sent NR", "Rcvd Call", "Rcvd Name", "Rcvd NR"},
        {"Date", "UTC", "Sent Call", "Sent RST", "Sent S/P", "Rcvd Call", "Rcvd RST", "Rcvd PWR"},
    };
    std::array<int, columnCount> widths{};
    lvLog->insertRow(0);
    for (int c = 0; c < columnCount; ++c)
        lvLog->setItem(0, c, new QTableWidgetItem(usual[c]));
    for (const QStringList& caption : captions) {
        lvLog->setHorizontalHeaderLabels(caption);
        lvLog->resizeColumnsToContents();
        for (int c = 0; c < columnCount; ++c)
            widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], lvLog->columnWidth(c));
    }
    lvLog->removeRow(0);
    lvLog->setHorizontalHeaderLabels(captions[0]);
    for (int c = 0; c < columnCount; ++c)
        lvLog->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void TfmMain::buildEntryGroup(QWidget* parent)
{
    gbEntry = new QGroupBox("  QSO Entry  ", parent);
    gbEntry->setObjectName("gbEntry");
    auto* box = new QVBoxLayout(gbEntry);

    ebEntry = new QLineEdit(gbEntry);
    ebEntry->setObjectName("ebEntry");
    QFont narrow = ebEntry->font();
    narrow.setStretch(QFont::Condensed);
    narrow.setPixelSize(27);
    narrow.setBold(true);
    ebEntry->setFont(narrow);
    ebEntry->setMinimumHeight(39);
    ebEntry->installEventFilter(this);
    lbDupe = new QLabel("DUPE", gbEntry);
    lbDupe->setObjectName("lbDupe");
    lbDupe->setStyleSheet("color: red; font-weight: bold;");
    lbDupe->hide();
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(ebEntry, 1);
    entryRow->addWidget(lbDupe);
    box->addLayout(entryRow);
    connect(ebEntry, &QLineEdit::textEdited, this, &TfmMain::ebEntryChange);

    bnCallCQ = functionKey("bnCallCQ", "F1-CQ", gbEntry);
    bnExchange = functionKey("bnExchange", "F2 - Exch", gbEntry);
    bnThankYou = functionKey("bnThankYou", "F3 -TU+Log", gbEntry);
    bnRequestCall = functionKey("bnRequestCall", "F5 - CALL?", gbEntry);
    bnRequestName = functionKey("bnRequestName", "F6 - NAME?", gbEntry);
    bnRequestNumber = functionKey("bnRequestNumber", "F7 - NR?", gbEntry);
    bnAgain = functionKey("bnAgain", "F8 - AGN", gbEntry);
    bnEditQso = functionKey("bnEditQso", "F12 - Edit Log", gbEntry);
    shBonus = new BonusLight(gbEntry);
    shBonus->setObjectName("shBonus");
    shBonus->hide();

    // Five equal columns: F1, F2 and F3 stand over the first, middle and last of them.
    auto* keys = new QGridLayout;
    keys->setVerticalSpacing(2);
    keys->addWidget(bnCallCQ, 0, 0);
    keys->addWidget(bnExchange, 0, 2);
    keys->addWidget(bnThankYou, 0, 4);
    keys->addWidget(shBonus, 1, 2, Qt::AlignHCenter);
    QPushButton* second[] = {bnRequestCall, bnRequestName, bnRequestNumber, bnAgain, bnEditQso};
    for (int i = 0; i < 5; ++i) {
        keys->addWidget(second[i], 2, i);
        keys->setColumnStretch(i, 1);
    }
    box->addLayout(keys);

    auto* rule = new QFrame(gbEntry);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    QPalette ink = rule->palette();
    ink.setColor(QPalette::WindowText, Qt::black);
    rule->setPalette(ink);
    box->addWidget(rule);
    auto* instruction = new QLabel(
        "Type Recieved Call, and Exchange, (any order) separated by spaces and press F3 or Enter key.", gbEntry);
    instruction->setWordWrap(true);
    box->addWidget(instruction);

    connect(bnCallCQ, &QPushButton::clicked, this, &TfmMain::bnCallCQClick);
    connect(bnExchange, &QPushButton::clicked, this, &TfmMain::bnExchangeClick);
    connect(bnThankYou, &QPushButton::clicked, this, &TfmMain::bnThankYouClick);
    connect(bnRequestCall, &QPushButton::clicked, this, &TfmMain::bnRequestCallClick);
    connect(bnRequestName, &QPushButton::clicked, this, &TfmMain::bnRequestNameClick);
    connect(bnRequestNumber, &QPushButton::clicked, this, &TfmMain::bnRequestNumberClick);
    connect(bnAgain, &QPushButton::clicked, this, &TfmMain::bnAgainClick);
    connect(bnEditQso, &QPushButton::clicked, this, &TfmMain::bnEditQsoClick);
}

void TfmMain::buildControlGroup(QWidget* parent)
{
    gbControl = new QGroupBox("  Control  ", parent);
    gbControl->setObjectName("gbControl");
    auto* row = new QHBoxLayout(gbControl);
    bnStart = controlButton("bnStart", "Start", gbControl);
    bnPause = controlButton("bnPause", "Pause", gbControl);
    bnResume = controlButton("bnResume", "Resume", gbControl);
    bnStop = controlButton("bnStop", "Stop", gbControl);
    bnStop->setToolTip("Pressing this will end your session");
    for (auto* b : {bnStart, bnPause, bnResume, bnStop})
        row->addWidget(b);
    row->addStretch();

    auto* remain = new QVBoxLayout;
    remain->setSpacing(1);
    Label1 = new QLabel("Remain (mins:secs)", gbControl);
    Label1->setObjectName("Label1");
    ebRemainingTime = new QLineEdit(gbControl);
    ebRemainingTime->setObjectName("ebRemainingTime");
    ebRemainingTime->setReadOnly(true);
    ebRemainingTime->setFocusPolicy(Qt::NoFocus);
    // 113 pixels, or what the desktop's font asks for.
    ebRemainingTime->setFixedWidth(std::max(113, ebRemainingTime->sizeHint().width()));
    remain->addWidget(Label1);
    remain->addWidget(ebRemainingTime);
    row->addLayout(remain);

    connect(bnStart, &QPushButton::clicked, this, &TfmMain::bnStartClick);
    connect(bnPause, &QPushButton::clicked, this, &TfmMain::bnPauseClick);
    connect(bnResume, &QPushButton::clicked, this, &TfmMain::bnResumeClick);
    connect(bnStop, &QPushButton::clicked, this, &TfmMain::bnStopClick);
}

void TfmMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto nothing = [] {};

    QMenu* file = bar->addMenu("File");
    item(file, "ChangeContest1", "Change Contest", [this] { trainer_->changeContest(); });
    file->addSeparator();
    item(file, "BuildNewSetofCallers1", "Build New Set of Callers", [this] { trainer_->buildNewSetOfCallers(); });
    file->addSeparator();
    item(file, "SaveCurrentSessionLog1", "Save Current Session Log", [this] { trainer_->saveCurrentSessionLog(); });
    file->addSeparator();
    item(file, "Exit1", "Exit", [this] { Exit1Click(); });

    QMenu* ports = bar->addMenu("Ports");
    item(ports, "Connect1", "Connect", [this] { trainer_->connectPort(); });
    item(ports, "Disconnect1", "Disconnect", nothing);

    QMenu* setup = bar->addMenu("Setup");
    item(setup, "OperatorInfo1", "Operator Info", [this] { trainer_->operatorInfo(); });
    item(setup, "ConfigureSession1", "Configure Session", [this] { trainer_->configureSession(); });
    setup->addSeparator();
    item(setup, "TestArduino1", "Test Arduino", [this] { trainer_->testArduino(); });
    item(setup, "BandConditions1", "Band Conditions", [this] { trainer_->bandConditions(); });

    QMenu* scores = bar->addMenu("Scores");
    item(scores, "ViewYourLatestLog1", "View Your Current Log", [this] { trainer_->viewCurrentLog(); });
    item(scores, "ViewaPreviousLog1", "View a Previous Log", [this] { trainer_->viewPreviousLog(); });
    scores->addSeparator();
    item(scores, "PreviousinCompetition1", "Previous in Competition", nothing);
    scores->addSeparator();
    item(scores, "Statistics1", "Statistics", [this] { Statistics1Click(); });

    QMenu* help = bar->addMenu("Help");
    auto helpItem = [&](const char* name, const char* caption, HelpCommand command) {
        item(help, name, caption, [this, command] { trainer_->openHelp(command); });
    };
    helpItem("ConstructionNotes1", "Construction Notes", HelpCommand::ConstructionNotes);
    helpItem("UserNotes1", "User Notes", HelpCommand::UserNotes);
    help->addSeparator();
    helpItem("DigitalPotentiometerData1", "Digital Potentiometer Data", HelpCommand::PotentiometerData);
    helpItem("OperationalAmplifierData1", "Operational Amplifier Data", HelpCommand::AmplifierData);
    help->addSeparator();
    helpItem("CheckforUpdates1", "Check for Updates", HelpCommand::CheckForUpdates);
    help->addSeparator();
    helpItem("AboutVexil1", "About Vexil", HelpCommand::AboutVexil);
    helpItem("AboutZPT1", "About ZPT", HelpCommand::AboutZpt);
    help->addSeparator();
    helpItem("AboutARRLDXCW1", "About ARRL-DX-CW", HelpCommand::AboutArrlDxCw);
    help->addSeparator();
    item(help, "AboutZPTSimulator1", "About ZPT Simulator", [this] { trainer_->about(); });

    mnTools = bar->addMenu("Tools");
    mnTools->setObjectName("Tools1");
    item(mnTools, "GenerateTrainingData1", "Generate Training Data", nothing);
    mnTools->menuAction()->setVisible(false);

    // Alt and a letter opens a menu from the keyboard, as on every desktop; the
    // captions keep their text, so the letters are taken here.
    const std::pair<QMenu*, Qt::Key> keys[] = {
        {file, Qt::Key_F}, {ports, Qt::Key_P}, {setup, Qt::Key_S}, {scores, Qt::Key_C}, {help, Qt::Key_H}};
    for (const auto& [menu, key] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        connect(shortcut, &QShortcut::activated, this, [bar, menu = menu] {
            bar->setActiveAction(menu->menuAction());
        });
    }
}

void TfmMain::attach(Trainer& trainer)
{
    trainer_ = &trainer;
    trainer_->formCreate();
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvLog && trainer_ && event->type() == QEvent::KeyPress) {
        // Enter, Esc and every key that types a character open the revision; arrows and the like move in the list.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                           key->key() == Qt::Key_Escape || (!key->text().isEmpty() && key->text().at(0).isPrint());
        if (opens) {
            lvLogKeyPress();
            return true;
        }
    }
    if (watched == ebEntry && trainer_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                ebEntryKeyPress(key->key());
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
                ebEntryKeyUp(key->key());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::ebEntryKeyPress(int)
{
    trainer_->flow().keyEnter();
}

void TfmMain::ebEntryChange()
{
    if (trainer_)
        trainer_->flow().entryEdited();
}

void TfmMain::ebEntryKeyUp(int key)
{
    QsoFlow& flow = trainer_->flow();
    switch (key) {
    case Qt::Key_F1: flow.keyF1(); break;
    case Qt::Key_F2: flow.keyF2(); break;
    case Qt::Key_F3: flow.keyF3(); break;
    case Qt::Key_F5: flow.keyF5(); break;
    case Qt::Key_F6: flow.keyF6(); break;
    case Qt::Key_F7: flow.keyF7(); break;
    case Qt::Key_F8: flow.keyF8(); break;
    case Qt::Key_F12: flow.keyF12(); break;
    default: break;
    }
}

void TfmMain::bnCallCQClick()
{
    trainer_->flow().buttonF1();
}

void TfmMain::bnExchangeClick()
{
    trainer_->flow().buttonF2();
}

void TfmMain::bnThankYouClick()
{
    trainer_->flow().buttonF3();
}

void TfmMain::bnRequestCallClick()
{
    trainer_->flow().buttonF5();
}

void TfmMain::bnRequestNameClick()
{
    trainer_->flow().buttonF6();
}

void TfmMain::bnRequestNumberClick()
{
    trainer_->flow().buttonF7();
}

void TfmMain::bnAgainClick()
{
    trainer_->flow().buttonF8();
}

void TfmMain::bnEditQsoClick()
{
    trainer_->flow().buttonF12();
}

// A revision waits for F12 and the keys before it, so it opens on the row F12 selects.
void TfmMain::lvLogDblClick()
{
    if (trainer_)
        trainer_->queue(&Trainer::reviseQso);
}

void TfmMain::lvLogKeyPress()
{
    trainer_->queue(&Trainer::reviseQso);
}

void TfmMain::Exit1Click()
{
    if (trainer_ && !trainer_->fileExit())
        return;
    close();
}

void TfmMain::bnStartClick()
{
    trainer_->queue(&Trainer::startSession);
}

void TfmMain::bnPauseClick()
{
    trainer_->pauseSession();
}

void TfmMain::bnResumeClick()
{
    trainer_->queue(&Trainer::resumeSession);
}

void TfmMain::bnStopClick()
{
    trainer_->stopSession();
}

void TfmMain::tmSessionTimer()
{
    trainer_->sessionTick();
}

void TfmMain::tmBonusTimer()
{
    trainer_->bonusTick();
}

void TfmMain::FormActivate()
{
    if (trainer_)
        trainer_->formActivate();
}

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormActivate();
    }
}

void TfmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && shown_)
        FormActivate();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    if (trainer_ && !trainer_->formCloseQuery()) {
        event->ignore();
        return;
    }
    if (trainer_)
        trainer_->formClose();
    event->accept();
}

std::string TfmMain::entryText() const
{
    return toLocal(ebEntry->text());
}

void TfmMain::setEntryText(const std::string& text)
{
    ebEntry->setText(fromLocal(text));
    ebEntry->setCursorPosition(static_cast<int>(ebEntry->text().size()));
}

void TfmMain::focusEntry()
{
    ebEntry->setFocus();
}

void TfmMain::setControls(const ControlStates& states)
{
    bnStart->setEnabled(states.start);
    bnPause->setEnabled(states.pause);
    bnResume->setEnabled(states.resume);
    bnStop->setEnabled(states.stop);
    gbEntry->setEnabled(states.entryGroup);
    for (auto* b : {bnCallCQ, bnExchange, bnThankYou, bnRequestCall, bnRequestName, bnRequestNumber, bnAgain})
        b->setEnabled(states.functionKeys);
    bnEditQso->setEnabled(states.editLog);
}

void TfmMain::setRemainingTime(const std::string& text, TimeBoxColour colour)
{
    ebRemainingTime->setText(fromLocal(text));
    setRemainingColour(colour);
}

void TfmMain::setRemainingColour(TimeBoxColour colour)
{
    QPalette palette = ebRemainingTime->style()->standardPalette();
    switch (colour) {
    case TimeBoxColour::Normal: break;
    case TimeBoxColour::Running: palette.setColor(QPalette::Base, Qt::white); break;
    case TimeBoxColour::Paused:
    case TimeBoxColour::Warning: palette.setColor(QPalette::Base, Qt::yellow); break;
    case TimeBoxColour::Ended: palette.setColor(QPalette::Base, Qt::red); break;
    }
    if (colour != TimeBoxColour::Normal)
        palette.setColor(QPalette::Text, Qt::black);
    ebRemainingTime->setPalette(palette);
}

void TfmMain::setRemainingLabel(const std::string& text)
{
    Label1->setText(fromLocal(text));
}

void TfmMain::addLoggedQso(const LoggedQsoRow& row)
{
    const int r = lvLog->rowCount();
    lvLog->insertRow(r);
    const std::string cells[columnCount] = {row.date,       row.utc,      row.sentCall, row.sentName,
                                            row.sentNumber, row.rcvdCall, row.rcvdName, row.rcvdNumber};
    for (int c = 0; c < columnCount; ++c) {
        auto* item = new QTableWidgetItem(fromLocal(cells[c]));
        // What was received stands out in yellow against what was sent.
        item->setBackground(c >= 5 ? QColor(Qt::yellow) : QColor(192, 192, 192));
        // Black on the fixed yellow and silver, whatever the desktop's palette.
        item->setForeground(QColor(Qt::black));
        lvLog->setItem(r, c, item);
    }
    // The newest row becomes the focused one without being highlighted or taking the keyboard.
    lvLog->selectionModel()->setCurrentIndex(lvLog->model()->index(r, 0), QItemSelectionModel::Clear);
    lvLog->scrollToItem(lvLog->item(r, 0));
}

void TfmMain::clearLoggedQsos()
{
    lvLog->setRowCount(0);
}

std::size_t TfmMain::loggedQsoCount() const
{
    return static_cast<std::size_t>(lvLog->rowCount());
}

LoggedQsoRow TfmMain::loggedQso(std::size_t index) const
{
    const int r = static_cast<int>(index);
    auto cell = [&](int c) {
        const QTableWidgetItem* item = lvLog->item(r, c);
        return item ? toLocal(item->text()) : std::string();
    };
    return LoggedQsoRow{cell(0), cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), cell(7)};
}

void TfmMain::replaceLoggedQso(std::size_t index, const LoggedQsoRow& row)
{
    const int r = static_cast<int>(index);
    const std::string cells[columnCount] = {row.date,       row.utc,      row.sentCall, row.sentName,
                                            row.sentNumber, row.rcvdCall, row.rcvdName, row.rcvdNumber};
    for (int c = 0; c < columnCount; ++c)
        if (QTableWidgetItem* item = lvLog->item(r, c))
            item->setText(fromLocal(cells[c]));
}

void TfmMain::selectLoggedQso(std::size_t index)
{
    const int r = static_cast<int>(index);
    lvLog->setFocusPolicy(Qt::StrongFocus);
    lvLog->setCurrentCell(r, 0);
    lvLog->selectRow(r);
    lvLog->scrollToItem(lvLog->item(r, 0));
    lvLog->setFocus();
}

void TfmMain::focusLoggedQsos()
{
    lvLog->setFocusPolicy(Qt::StrongFocus);
    lvLog->setFocus();
}

std::optional<std::size_t> TfmMain::focusedLoggedQso() const
{
    const int r = lvLog->currentRow();
    if (r < 0 || r >= lvLog->rowCount())
        return std::nullopt;
    return static_cast<std::size_t>(r);
}

void TfmMain::setBonusLight(bool visible, bool open)
{
    shBonus->setOpen(open);
    shBonus->setVisible(visible);
}

void TfmMain::setSessionTimer(bool running)
{
    if (running)
        tmSession->start();
    else
        tmSession->stop();
}

void TfmMain::setBonusTimer(bool running)
{
    if (running && !tmBonus->isActive())
        tmBonus->start();
    else if (!running)
        tmBonus->stop();
}

void TfmMain::setCaptions(const ContestCaptions& captions)
{
    setWindowTitle(fromLocal(captions.windowTitle));
    bnRequestName->setText(fromLocal(captions.f6Button));
    for (int c = 0; c < columnCount; ++c)
        lvLog->horizontalHeaderItem(c)->setText(fromLocal(captions.columns[static_cast<std::size_t>(c)]));
}

// The size stored and restored is the window's own, without the frame the window
// manager draws around it: before the window is mapped the frame is not known, so
// an outer size restored then would grow the window by the frame at every start.
WindowLayout TfmMain::windowLayout() const
{
    WindowLayout layout;
    layout.height = height();
    layout.width = width();
    for (int c = 0; c < columnCount; ++c)
        layout.columns[static_cast<std::size_t>(c)] = lvLog->columnWidth(c);
    return layout;
}

void TfmMain::applyWindowLayout(const WindowLayout& layout)
{
    resize(layout.width.value_or(width()), layout.height.value_or(height()));
    for (int c = 0; c < columnCount; ++c)
        if (const auto w = layout.columns[static_cast<std::size_t>(c)])
            lvLog->setColumnWidth(c, *w);
}

void TfmMain::setLiveScore(const std::string& text)
{
    lblLiveScore->setText(fromLocal(text));
}

void TfmMain::setDupeMark(bool shown)
{
    lbDupe->setVisible(shown);
}

void TfmMain::Statistics1Click()
{
    const TrainerSeams& seams = trainer_->seams();
    PracticeRecorder& practice = trainer_->practice();
    History* history = practice.historyForReading();
    if (!history) {
        seams.prompts.message("ERROR: The practice history " + historyDatabasePath(trainer_->paths()) +
                              " cannot be opened, so there are no statistics to show.");
        return;
    }
    openStatisticsWindow(StatisticsRequest{
        *history, trainer_->paths(), seams.dialogs, seams.prompts, this, practice.notRecording(),
        trainer_->state().contestName, [this](const std::string& pool) { return trainer_->practiseWeakSpots(pool); }});
}

} // namespace zpt
