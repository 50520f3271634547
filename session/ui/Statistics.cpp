/*
 * Shows the practice statistics held in a History, filtered by the contest chosen in the combo box
 * and by the From and To dates. refresh builds a HistoryFilter, asks records_ (created on first
 * use) for a PracticeStatistics and keeps it in shown_. Each tab is drawn only when it is shown
 * and only once per refresh, which the drawn_ flags track. Clicking a bar, a character row or a
 * session row calls showQsosBehind, which queries the matching QSOs under the same filter. The
 * buttons export the filtered QSOs as CSV, import saved logs and then rebuild everything, or write
 * a weak-spot caller pool and hand it to the action set by setWeakSpotsAction.
 */
#include "session/ui/Statistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Dialogs.h"
#include "core/Prompts.h"
#include "core/TextFile.h"
#include "core/ui/Widgets.h"
#include "session/History.h"
#include "session/LogImport.h"
#include "pool/PoolFile.h"

namespace zpt {
namespace {

constexpr const char* allContests = "All contests";
constexpr double unixEpochDay = 25569.0;  // 1970-01-01 as a day count since 1899-12-30

qint64 msecsSinceEpoch(DateTime value)
{
    // DateTime counts days, with fractions, from 1899-12-30. The epoch day is subtracted and the
    // rest is scaled to milliseconds. For example, 25570.5 is 1.5 days after the epoch, which
    // gives 129,600,000 ms.
    return static_cast<qint64>((value - unixEpochDay) * 86400000.0);
}

QDate dateOf(DateTime value)
{
    // The date is taken in UTC, the same clock the sessions are stored in.
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(value), Qt::UTC).date();
}

DateTime dayStart(const QDate& date)
{
    // Gives midnight at the start of the given date.
    return encodeDateTime({date.year(), date.month(), date.day(), 0, 0, 0, 0});
}

QChart* addChart(QGridLayout* grid, int row, int column, const char* name, const QString& title, QWidget* parent,
                 int columnSpan = 1)
{
    // The chart is handed to its view, which takes ownership of it. The legend starts hidden, and
    // the charts that need one turn it back on.
    auto* chart = new QChart;
    chart->setObjectName(name);
    chart->setTitle(title);
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString(name) + "View");
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 220);
    grid->addWidget(view, row, column, 1, columnSpan);
    return chart;
}

void clearChart(QChart* chart)
{
    // removeAllSeries deletes the series, but removeAxis does not delete the axis. Deleting each
    // axis here lets a redraw add fresh series and axes without the old ones piling up.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// An axis of counts from 0 with ticks on whole numbers only: 1, 2 or 5 times a
// power of ten apart, about five of them.
QValueAxis* countAxis(const QString& title, double highest)
{
    // About five ticks are wanted. For example, highest 37 gives wanted 7.4, power 1 and step 10,
    // and the range is max(10, ceil(40.7 / 10) * 10) = 50. For highest 120: wanted 24, power 10,
    // step 50, range 150. For highest 0: step 1 and range 0 to 1.
    const double wanted = std::max(1.0, highest / 5.0);
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= wanted) {
            step = m * power;
            break;
        }
    // The step is rounded to a whole number of at least 1, so the "%d" labels never repeat or drop
    // a fraction.
    step = std::max(1.0, std::round(step));
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    // The extra 10 % keeps the highest value below the top of the axis.
    axis->setRange(0, std::max(step, std::ceil(highest * 1.1 / step) * step));
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat("%d");
    return axis;
}

QValueAxis* percentAxis(const QString& title)
{
    // A percent axis always runs from 0 to 100 with ticks 20 apart, whatever countAxis chose.
    auto* axis = countAxis(title, 100);
    axis->setRange(0, 100);
    axis->setTickInterval(20);
    return axis;
}

QTableWidget* makeTable(QWidget* parent, const char* name, const QStringList& headers)
{
    // Rows are added later, each time a table is filled.
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem* cell(const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString whole(double value)
{
    // Rounds to the nearest whole number, so 12.5 shows as 13.
    return QString::number(static_cast<qlonglong>(std::llround(value)));
}

QString plural(std::int64_t count, const char* one, const char* many)
{
    // For example, 1 gives "1 session", while 0 and 3 give "0 sessions" and "3 sessions".
    return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
}

constexpr const char* weakSpotsPoolName = "WeakSpotsPool.txt";
constexpr std::size_t weakSpotsPoolSize = 100;
constexpr int dateSettleMs = 400;

} // namespace

TfmStatistics::TfmStatistics(History& history, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                             QWidget* parent)
    : QDialog(parent), history_(history), paths_(paths), dialogs_(dialogs), prompts_(prompts)
{
    setObjectName("fmStatistics");
    setWindowTitle("Statistics");
    resize(1100, 760);

    auto* controls = new QHBoxLayout;
    cbContest = new QComboBox(this);
    cbContest->setObjectName("cbContest");
    deFrom = new QDateEdit(this);
    deFrom->setObjectName("deFrom");
    deTo = new QDateEdit(this);
    deTo->setObjectName("deTo");
    for (QDateEdit* edit : {deFrom, deTo}) {
        edit->setDisplayFormat("yyyy-MM-dd");
        edit->setCalendarPopup(true);
    }
    bnExportCsv = makeButton(this, "Export CSV", "bnExportCsv");
    bnImportLogs = makeButton(this, "Import saved logs", "bnImportLogs");
    bnWeakSpots = makeButton(this, "Practise my weak spots", "bnWeakSpots");
    bnWeakSpots->setToolTip("Builds a caller pool from the calls you missed and the characters you miscopy most, "
                            "and takes it for the next session.");
    controls->addWidget(new QLabel("Contest:", this));
    controls->addWidget(cbContest);
    controls->addSpacing(12);
    controls->addWidget(new QLabel("From:", this));
    controls->addWidget(deFrom);
    controls->addWidget(new QLabel("To:", this));
    controls->addWidget(deTo);
    controls->addStretch(1);
    controls->addWidget(bnWeakSpots);
    controls->addWidget(bnImportLogs);
    controls->addWidget(bnExportCsv);

    lblRecording = new QLabel(this);
    lblRecording->setObjectName("lblRecording");
    lblRecording->setStyleSheet("color: #a00000; font-weight: bold;");
    lblRecording->setWordWrap(true);
    lblRecording->hide();
    lblTotals = new QLabel(this);
    lblTotals->setObjectName("lblTotals");
    lblEmpty = new QLabel(this);
    lblEmpty->setObjectName("lblEmpty");
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setWordWrap(true);
    lblEmpty->hide();

    tabs = new QTabWidget(this);
    tabs->setObjectName("tabs");
    // Each call adds a tab and returns the grid that lays out that tab's charts.
    auto page = [this](const char* title) {
        auto* widget = new QWidget(tabs);
        auto* grid = new QGridLayout(widget);
        grid->setContentsMargins(4, 4, 4, 4);
        tabs->addTab(widget, title);
        return grid;
    };
    QGridLayout* progress = page("Progress");
    chProgress = addChart(progress, 0, 0, "chProgress", "Sessions: perfect QSOs and points per hour", this);
    chProgress->legend()->setVisible(true);
    chComfort = addChart(progress, 1, 0, "chComfort", "Comfortable speed: the fastest band with 90 % perfect QSOs",
                         this);
    QGridLayout* speedLevel = page("Speed and level");
    chSpeed = addChart(speedLevel, 0, 0, "chSpeed", "Perfect QSOs by caller speed (click a bar for its QSOs)", this);
    chLevel = addChart(speedLevel, 1, 0, "chLevel", "Perfect QSOs by caller level (click a bar for its QSOs)", this);
    chPileup = addChart(speedLevel, 2, 0, "chPileup", "Perfect QSOs by callers at once", this);
    for (QChart* chart : {chSpeed, chLevel, chPileup})
        chart->legend()->setVisible(true);
    QGridLayout* fields = page("Fields");
    chFields = addChart(fields, 0, 0, "chFields", "Errors by field (click a bar for its QSOs)", this);
    QGridLayout* characters = page("Characters");
    chCharacters = addChart(characters, 0, 0, "chCharacters", "Characters most often miscopied (% of times sent)", this);
    twCharacters = makeTable(this, "twCharacters",
                             {"Character", "Sent", "Miscopied", "Wrong (%)", "Trend", "Worst speed"});
    characters->addWidget(twCharacters, 0, 1);
    lblBusts = new QLabel(this);
    lblBusts->setObjectName("lblBusts");
    lblBusts->setWordWrap(true);
    characters->addWidget(lblBusts, 1, 0, 1, 2);
    characters->setColumnStretch(0, 2);
    characters->setColumnStretch(1, 3);
    QGridLayout* sessionsPage = page("Sessions");
    twSessions = makeTable(this, "twSessions",
                           {"Started (UTC)", "Contest", "QSOs", "QSOs/h", "Points/h", "Perfect (%)",
                            "Comfortable (wpm)", "How it ended"});
    sessionsPage->addWidget(twSessions, 0, 0);

    lblQsos = new QLabel("Click a bar, a character or a session to list its QSOs here.", this);
    lblQsos->setObjectName("lblQsos");
    twQsos = makeTable(this, "twQsos",
                       {"UTC", "Sent call", "Typed call", "Sent", "Typed", "Sent", "Typed", "Speed", "Level"});
    twQsos->setMinimumHeight(120);

    auto* column = new QVBoxLayout(this);
    column->addLayout(controls);
    column->addWidget(lblRecording);
    column->addWidget(lblTotals);
    column->addWidget(lblEmpty, 1);
    column->addWidget(tabs, 4);
    column->addWidget(lblQsos);
    column->addWidget(twQsos, 1);

    // A date is typed a digit at a time: the figures are read once it settles.
    dateSettle_ = new QTimer(this);
    dateSettle_->setSingleShot(true);
    dateSettle_->setInterval(dateSettleMs);
    // Each date change restarts the single-shot timer, so refresh runs only after 400 ms pass with
    // no further change.
    connect(dateSettle_, &QTimer::timeout, this, &TfmStatistics::refresh);

    // The lists are filled before the change signals are connected, so filling them starts no
    // refresh. refresh is called explicitly at the end of the constructor.
    fillContestsAndDates();
    connect(cbContest, &QComboBox::currentIndexChanged, this, &TfmStatistics::refresh);
    connect(deFrom, &QDateEdit::dateChanged, dateSettle_, qOverload<>(&QTimer::start));
    connect(deTo, &QDateEdit::dateChanged, dateSettle_, qOverload<>(&QTimer::start));
    connect(tabs, &QTabWidget::currentChanged, this, &TfmStatistics::drawPage);
    connect(bnExportCsv, &QPushButton::clicked, this, &TfmStatistics::bnExportCsvClick);
    connect(bnImportLogs, &QPushButton::clicked, this, &TfmStatistics::bnImportLogsClick);
    connect(bnWeakSpots, &QPushButton::clicked, this, &TfmStatistics::bnWeakSpotsClick);
    connect(twSessions, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Rows are filled in the order of shown_.sessions, so a row number is an index into that
        // list. The check ignores a row beyond it.
        const auto index = static_cast<std::size_t>(row);
        if (index < shown_.sessions.size())
            showQsosBehind({QsoSelection::Kind::Session, shown_.sessions[index].sessionId},
                           "the session of " + twSessions->item(row, 0)->text());
    });
    connect(twCharacters, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Only the first character of the cell is used, as a Latin-1 char for the selection.
        const QString character = twCharacters->item(row, 0)->text();
        if (!character.isEmpty())
            showQsosBehind({QsoSelection::Kind::Character, character.at(0).toLatin1()},
                           "calls with " + character + " miscopied");
    });
    // The first refresh computes the figures and draws the tab that is open.
    refresh();
}

void TfmStatistics::setRecordingNote(const std::string& note)
{
    lblRecording->setText(fromLocal(note));
    // The red note shows only when there is a reason why practice is not being recorded.
    lblRecording->setVisible(!note.empty());
}

void TfmStatistics::setWeakSpotsAction(std::string contest, WeakSpotsAction action)
{
    weakSpotsContest_ = std::move(contest);
    weakSpotsAction_ = std::move(action);
}

void TfmStatistics::fillContestsAndDates()
{
    // The blockers keep the clearing and refilling below from triggering a refresh or starting the
    // date timer. Whoever calls this refreshes afterwards.
    const QSignalBlocker blockContest(cbContest);
    const QSignalBlocker blockFrom(deFrom);
    const QSignalBlocker blockTo(deTo);
    const QString chosen = cbContest->currentText();
    cbContest->clear();
    cbContest->addItem(allContests);
    // The two built-in contests are always listed, first and in this order. Contests from the
    // history follow, each only once.
    std::vector<std::string> contests{vexilContestName, arrlContestName};
    for (const std::string& c : history_.contests())
        if (std::find(contests.begin(), contests.end(), c) == contests.end())
            contests.push_back(c);
    for (const std::string& c : contests)
        cbContest->addItem(fromLocal(c));
    // The earlier choice is restored by its text. When that contest is no longer listed, findText
    // gives -1 and the max falls back to index 0, "All contests".
    cbContest->setCurrentIndex(std::max(0, static_cast<int>(cbContest->findText(chosen))));

    // From the first session to today (or the last session, when that is later).
    const auto sessions = history_.sessions({});
    const QDate today = QDateTime::currentDateTimeUtc().date();
    QDate first = today;
    QDate last = today;
    if (!sessions.empty()) {
        first = std::min(first, dateOf(sessions.front().started));
        last = std::max(last, dateOf(sessions.back().started));
    }
    deFrom->setDate(first);
    deTo->setDate(last);
}

HistoryFilter TfmStatistics::filter() const
{
    HistoryFilter f;
    // Index 0 is "All contests", which leaves the filter's contest unset.
    if (cbContest->currentIndex() > 0)
        f.contest = toLocal(cbContest->currentText());
    f.from = dayStart(deFrom->date());
    // The range ends at the last millisecond of the To day: the start of the next day less
    // 1/86400000 of a day, which is 23:59:59.999 on To.
    f.to = dayStart(deTo->date().addDays(1)) - 1.0 / 86400000.0;
    return f;
}

void TfmStatistics::refresh()
{
    // Stopping the timer keeps a pending date change from running a second, identical refresh.
    dateSettle_->stop();
    ++refreshes_;
    const bool backwards = deFrom->date() > deTo->date();
    // The figures are cleared first, so a backwards range or a failed query shows no figures and
    // no old figures either.
    shown_ = PracticeStatistics{};
    if (!backwards) {
        try {
            // The records object is built on first use and kept across refreshes. An import resets
            // it so that it is built again.
            if (!records_)
                records_.emplace(history_);
            shown_ = records_->statistics(filter());
        } catch (const sql::Error& error) {
            prompts_.message(std::string("ERROR: ") + error.what());
        }
    }
    const std::int64_t qsos = shown_.qsos();
    // The session count counts only sessions that have at least one QSO.
    const auto sessionsWithQsos = std::count_if(shown_.sessions.begin(), shown_.sessions.end(),
                                                [](const SessionProgress& p) { return p.qsos > 0; });
    QString totals = plural(sessionsWithQsos, "session", "sessions") + ", " + plural(qsos, "QSO", "QSOs");
    if (shown_.comfortableSpeed)
        totals += QString("; comfortable speed %1 wpm").arg(*shown_.comfortableSpeed);
    if (backwards)
        totals = "From is after To: no day is in that range. Set From on or before To.";
    lblTotals->setText(totals);

    const bool empty = qsos == 0;
    if (empty) {
        // With a backwards range the totals line already explains the problem, so this label stays
        // hidden. Otherwise, the text tells an empty history apart from a filter that matches
        // nothing.
        lblEmpty->setText(backwards              ? QString()
                          : history_.qsoCount() == 0
                              ? "No practice yet. Work a session, or import your saved logs, and your progress shows here."
                              : "No QSOs in the chosen contest and dates.");
    }
    lblEmpty->setVisible(empty && !backwards);
    tabs->setVisible(!empty);
    bnWeakSpots->setEnabled(!empty);
    // Every page is marked undrawn, so each one draws the new figures when it is next shown. Only
    // the open page is drawn now.
    std::fill(std::begin(drawn_), std::end(drawn_), false);
    twQsos->setRowCount(0);
    // The QSO list is emptied because the bar or row it came from may no longer be shown.
    if (!empty)
        drawPage(tabs->currentIndex());
}

void TfmStatistics::drawPage(int page)
{
    // Unknown pages and pages already drawn are skipped, so moving back to a tab costs nothing
    // until the next refresh.
    if (page < 0 || page >= PageCount || drawn_[page])
        return;
    drawn_[page] = true;
    switch (page) {
    case ProgressPage: drawProgress(); break;
    case SpeedLevelPage:
        drawAccuracy(chSpeed, shown_.bySpeed, "bsSpeedAccuracy", "Caller speed (wpm)", QsoSelection::Kind::Speed);
        drawAccuracy(chLevel, shown_.byLevel, "bsLevelAccuracy", "Caller level (%)", QsoSelection::Kind::Level);
        // Without a kind, the pile-up bars open no list of QSOs.
        drawAccuracy(chPileup, shown_.byPileup, "bsPileupAccuracy", "Callers at once", std::nullopt);
        break;
    case FieldsPage: drawFieldErrors(); break;
    case CharactersPage: drawCharacters(); break;
    case SessionsPage: drawSessions(); break;
    default: break;
    }
}

void TfmStatistics::drawProgress()
{
    clearChart(chProgress);
    clearChart(chComfort);
    auto* perfect = new QLineSeries;
    perfect->setObjectName("srPerfectShare");
    perfect->setName("Perfect QSOs (%)");
    perfect->setPointsVisible(true);
    auto* trend = new QLineSeries;
    trend->setObjectName("srPerfectTrend");
    trend->setName(QString("Perfect, mean of %1 sessions").arg(movingAverageSessions));
    // Markers on every point only while they can be told apart; thousands of
    // sessions draw as plain thin lines, and far quicker (a wide or dashed
    // line is outlined point by point).
    const bool markers = shown_.sessions.size() <= 200;
    // With markers, the trend line is dashed and 2 pixels wide. Without them, it keeps the default
    // thin solid pen in a dark grey.
    QPen dashed = trend->pen();
    if (markers) {
        dashed.setStyle(Qt::DashLine);
        dashed.setWidth(2);
    } else {
        dashed.setColor(QColor(40, 40, 40));
    }
    trend->setPen(dashed);
    auto* rate = new QLineSeries;
    rate->setObjectName("srPointsPerHour");
    rate->setName("Points per hour");
    rate->setPointsVisible(true);
    auto* best = new QScatterSeries;
    best->setObjectName("srBestSessions");
    best->setName("Best so far");
    best->setMarkerShape(QScatterSeries::MarkerShapeStar);
    best->setMarkerSize(14);
    auto* comfort = new QLineSeries;
    comfort->setObjectName("srComfortableSpeed");
    comfort->setName("Comfortable speed (wpm)");
    comfort->setPointsVisible(true);
    for (QLineSeries* series : {perfect, rate, comfort})
        series->setPointsVisible(markers);
    // The score of a contest defined by a file, on the points axis.
    auto* claimed = new QLineSeries;
    claimed->setObjectName("srClaimedScore");
    claimed->setName("Claimed score");
    claimed->setPointsVisible(markers);
    // Both axis maxima start at 10, so an axis keeps a readable range when every value is small or
    // absent.
    double highestRate = 10;
    double highestSpeed = 10;
    std::optional<DateTime> first;
    DateTime last = 0;
    for (const SessionProgress& p : shown_.sessions) {
        // Sessions without QSOs draw no point and do not set the first or last time.
        if (p.qsos == 0)
            continue;
        if (!first)
            first = p.started;
        last = p.started;
        const auto x = static_cast<qreal>(msecsSinceEpoch(p.started));
        perfect->append(x, p.perfectPercent);
        trend->append(x, p.perfectTrend);
        rate->append(x, p.pointsPerHour);
        // The star sits on the session's points-per-hour point.
        if (p.best)
            best->append(x, p.pointsPerHour);
        if (p.comfortableSpeed) {
            comfort->append(x, *p.comfortableSpeed);
            highestSpeed = std::max<double>(highestSpeed, *p.comfortableSpeed);
        }
        highestRate = std::max(highestRate, p.pointsPerHour);
        if (p.claimedScore) {
            claimed->append(x, static_cast<qreal>(*p.claimedScore));
            // The claimed score shares the points axis, so it also raises that axis's maximum.
            highestRate = std::max(highestRate, static_cast<double>(*p.claimedScore));
        }
    }
    // Each chart gets an axis of its own, because a chart takes ownership of the axes added to it.
    // The range is widened by 30 minutes on each side, so a single session is not drawn on the
    // edge. With no session at all, the axis keeps its default range.
    auto timeAxis = [&first, last] {
        auto* time = new QDateTimeAxis;
        time->setFormat("yyyy-MM-dd");
        time->setTitleText("Session (UTC)");
        if (first)
            time->setRange(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(*first), Qt::UTC).addSecs(-1800),
                           QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(last), Qt::UTC).addSecs(1800));
        return time;
    };
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{perfect, trend, rate, best})
        chProgress->addSeries(series);
    const bool anyClaimed = claimed->count() > 0;
    // The claimed-score series is added only when it has points. Otherwise it is deleted here,
    // because no chart owns it.
    if (anyClaimed)
        chProgress->addSeries(claimed);
    else
        delete claimed;
    auto* time = timeAxis();
    chProgress->addAxis(time, Qt::AlignBottom);
    auto* share = percentAxis("Perfect (%)");
    chProgress->addAxis(share, Qt::AlignLeft);
    auto* points = countAxis(anyClaimed ? "Points/h, score" : "Points/h", highestRate);
    chProgress->addAxis(points, Qt::AlignRight);
    // The perfect share and its trend use the left percent axis, while the rate and best markers
    // use the right points axis.
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{perfect, trend}) {
        series->attachAxis(time);
        series->attachAxis(share);
    }
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{rate, best}) {
        series->attachAxis(time);
        series->attachAxis(points);
    }
    if (anyClaimed) {
        claimed->attachAxis(time);
        claimed->attachAxis(points);
    }

    chComfort->addSeries(comfort);
    auto* comfortTime = timeAxis();
    auto* wpm = countAxis("wpm", highestSpeed);
    chComfort->addAxis(comfortTime, Qt::AlignBottom);
    chComfort->addAxis(wpm, Qt::AlignLeft);
    comfort->attachAxis(comfortTime);
    comfort->attachAxis(wpm);
}

void TfmStatistics::drawAccuracy(QChart* chart, const std::vector<AccuracyBucket>& buckets, const char* setName,
                                 const QString& axisTitle, std::optional<QsoSelection::Kind> kind)
{
    clearChart(chart);
    // Buckets of few QSOs go in a pale set of their own: the same height, read with care.
    auto* enough = new QBarSet("Perfect (%)");
    enough->setObjectName(setName);
    auto* thin = new QBarSet(QString("Perfect (%), fewer than %1 QSOs").arg(thinBucket));
    thin->setObjectName(QString(setName) + "Thin");
    thin->setColor(QColor(200, 200, 200));
    thin->setBorderColor(QColor(150, 150, 150));
    QStringList labels;
    for (const AccuracyBucket& b : buckets) {
        // Each bucket puts its percentage in exactly one of the two sets and 0 in the other. The
        // stacked bar therefore has one height, and its colour shows whether the bucket is thin.
        const bool few = b.qsos < thinBucket;
        *enough << (few ? 0.0 : b.perfectPercent());
        *thin << (few ? b.perfectPercent() : 0.0);
        // For example, 25 wpm with 40 QSOs is labelled "25" over "(40)".
        labels << QString("%1\n(%2)").arg(b.value).arg(b.qsos);
    }
    auto* series = new QStackedBarSeries;
    series->append(enough);
    series->append(thin);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setTitleText(axisTitle + ", QSOs in brackets");
    auto* y = percentAxis("Perfect (%)");
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(y);
    if (!kind)
        return;   // no list of QSOs behind these bars
    const QString unit = *kind == QsoSelection::Kind::Speed ? " wpm" : " % level";
    // The buckets are captured by value because the slot can run long after this call returns. The
    // bar index follows the order of the buckets.
    connect(series, &QAbstractBarSeries::clicked, this, [this, buckets, kind, unit](int index, QBarSet*) {
        const auto i = static_cast<std::size_t>(index);
        if (i < buckets.size())
            showQsosBehind({*kind, buckets[i].value}, "callers at " + QString::number(buckets[i].value) + unit);
    });
}

void TfmStatistics::drawFieldErrors()
{
    clearChart(chFields);
    const HistoryFilter f = filter();
    const bool arrl = f.contest == arrlContestName;
    const bool club = f.contest == vexilContestName;
    // The exchange field names follow the chosen contest. "All contests" and contests defined by a
    // file show both names.
    const QStringList fields{"Call", arrl ? "Report" : club ? "Name" : "Name / Report",
                             arrl ? "Power" : club ? "Number" : "Number / Power"};
    auto* set = new QBarSet("Wrong");
    set->setObjectName("bsFieldErrors");
    const FieldErrors& e = shown_.fieldErrors;
    *set << static_cast<qreal>(e.call) << static_cast<qreal>(e.exchange1) << static_cast<qreal>(e.exchange2);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    // A high precision lets counts with many digits print in full.
    series->setLabelsPrecision(12);
    chFields->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(fields);
    auto* counts = countAxis("Wrong QSOs", static_cast<double>(std::max({e.call, e.exchange1, e.exchange2})));
    chFields->addAxis(categories, Qt::AlignBottom);
    chFields->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(counts);
    connect(series, &QAbstractBarSeries::clicked, this, [this, fields](int index, QBarSet*) {
        if (index >= 0 && index < fields.size())
            showQsosBehind({QsoSelection::Kind::Field, index}, fields[index] + " wrong");
    });
}

void TfmStatistics::drawCharacters()
{
    clearChart(chCharacters);
    // Ten bars of one character each: every label stays whole at the window's size.
    constexpr std::size_t bars = 10;
    auto* set = new QBarSet("Wrong (%)");
    set->setObjectName("bsCharacters");
    QStringList labels;
    std::vector<char> shownCharacters;
    double most = 10;
    for (const CharacterFigures& f : shown_.characters) {
        // The loop takes characters in the order of shown_.characters. It stops after ten, or at
        // the first one that was never miscopied.
        if (shownCharacters.size() == bars || f.all.missed == 0)
            break;
        labels << QString(QChar(f.character));
        *set << f.all.percent();
        most = std::max(most, f.all.percent());
        shownCharacters.push_back(f.character);
    }
    auto* series = new QBarSeries;
    series->append(set);
    chCharacters->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    auto* rate = countAxis("Wrong (% of times sent)", most);
    chCharacters->addAxis(categories, Qt::AlignBottom);
    chCharacters->addAxis(rate, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(rate);
    connect(series, &QAbstractBarSeries::clicked, this, [this, shownCharacters](int index, QBarSet*) {
        const auto i = static_cast<std::size_t>(index);
        if (i < shownCharacters.size())
            showQsosBehind({QsoSelection::Kind::Character, shownCharacters[i]},
                           QString("calls with %1 miscopied").arg(QChar(shownCharacters[i])));
    });

    // Clearing first drops the old items. The table then lists every character, not only the ten
    // in the chart.
    twCharacters->setRowCount(0);
    twCharacters->setRowCount(static_cast<int>(shown_.characters.size()));
    int row = 0;
    for (const CharacterFigures& f : shown_.characters) {
        twCharacters->setItem(row, 0, cell(QString(QChar(f.character))));
        twCharacters->setItem(row, 1, cell(QString::number(f.all.sent), true));
        twCharacters->setItem(row, 2, cell(QString::number(f.all.missed), true));
        twCharacters->setItem(row, 3, cell(QString::number(f.all.percent(), 'f', 1), true));
        twCharacters->setItem(row, 4, cell(fromLocal(f.trendText())));
        twCharacters->setItem(row, 5, cell(fromLocal(f.worstBandText())));
        ++row;
    }
    twCharacters->resizeColumnsToContents();
    // Up to six of the most frequent miscopies are added after the busted-call count.
    QString busts = plural(shown_.callBusts, "busted call", "busted calls") +
                    " (typed nothing like the call sent) are counted apart and left out of the character figures.";
    if (!shown_.miscopies.empty()) {
        busts += " Most frequent: ";
        for (std::size_t i = 0; i < std::min<std::size_t>(shown_.miscopies.size(), 6); ++i)
            busts += (i ? ", " : "") + fromLocal(shown_.miscopies[i].text) +
                     QString(" (%1)").arg(shown_.miscopies[i].count);
        busts += ".";
    }
    lblBusts->setText(busts);
}

void TfmStatistics::drawSessions()
{
    twSessions->setRowCount(0);
    twSessions->setRowCount(static_cast<int>(shown_.sessions.size()));
    int row = 0;
    for (const SessionProgress& p : shown_.sessions) {
        twSessions->setItem(row, 0, cell(fromLocal(formatDateTime("yyyy-mm-dd hh:nn", p.started))));
        twSessions->setItem(row, 1, cell(fromLocal(p.contest)));
        twSessions->setItem(row, 2, cell(QString::number(p.qsos), true));
        twSessions->setItem(row, 3, cell(whole(p.qsosPerHour), true));
        twSessions->setItem(row, 4, cell(whole(p.pointsPerHour), true));
        // A session without QSOs has no perfect share, so the cell stays blank.
        twSessions->setItem(row, 5, cell(p.qsos ? QString::number(p.perfectPercent, 'f', 1) : QString(), true));
        twSessions->setItem(row, 6, cell(p.comfortableSpeed ? QString::number(*p.comfortableSpeed) : QString(), true));
        twSessions->setItem(row, 7, cell(sessionEndingText(p.ending)));
        ++row;
    }
    twSessions->resizeColumnsToContents();
}

void TfmStatistics::showQsosBehind(const QsoSelection& selection, const QString& what)
{
    std::vector<QsoRecord> qsos;
    try {
        qsos = qsosBehind(history_, filter(), selection);
    } catch (const sql::Error& error) {
        prompts_.message(std::string("ERROR: ") + error.what());
    }
    lblQsos->setText(QString("QSOs of %1: %2%3")
                         .arg(what)
                         .arg(qsos.size())
                         .arg(qsos.size() == qsosListedAtMost ? " (the newest)" : ""));
    twQsos->setRowCount(0);
    twQsos->setRowCount(static_cast<int>(qsos.size()));
    int row = 0;
    for (const QsoRecord& q : qsos) {
        const QString texts[] = {fromLocal(formatDateTime("yyyy-mm-dd hh:nn", q.logged)),
                                 fromLocal(q.sent.call),
                                 fromLocal(q.typed.call),
                                 fromLocal(q.sent.exchange1),
                                 fromLocal(q.typed.exchange1),
                                 fromLocal(q.sent.exchange2),
                                 fromLocal(q.typed.exchange2),
                                 QString::number(q.speed),
                                 QString::number(q.level)};
        for (int c = 0; c < 9; ++c) {
            // Speed and level are right-aligned numbers. Each typed column, 2, 4 and 6, turns red
            // when its field was copied wrong.
            auto* item = cell(texts[c], c >= 7);
            const bool wrong = (c == 2 && !q.callRight) || (c == 4 && !q.exchange1Right) || (c == 6 && !q.exchange2Right);
            if (wrong)
                item->setForeground(QColor(180, 0, 0));
            twQsos->setItem(row, c, item);
        }
        ++row;
    }
    twQsos->resizeColumnsToContents();
}

void TfmStatistics::bnExportCsvClick()
{
    // The save dialog opens in the logs folder with a default file name. Cancelling it returns
    // nothing and does nothing.
    const auto path = dialogs_.chooseSaveFile(paths_[PathEntry::LogsDir], "ZPT-Practice-QSOs.csv");
    if (!path)
        return;
    try {
        // File errors and database errors are reported through different prompts.
        replaceFile(*path, qsoTableCsv(history_, filter()));
    } catch (const FileError& error) {
        prompts_.error(error.what());
    } catch (const sql::Error& error) {
        prompts_.message(std::string("ERROR: ") + error.what());
    }
}

void TfmStatistics::bnImportLogsClick()
{
    // A history that can only be read is refused before any log is read.
    if (history_.readOnly()) {
        prompts_.message("ERROR: The practice history " + history_.path() +
                         " can only be read now, so no saved log can be taken into it.");
        return;
    }
    try {
        const LogImportReport report = importSavedLogs(history_, savedLogFiles(paths_));
        prompts_.notice("Import saved logs", report.text(), NoticeIcon::Information);
    } catch (const sql::Error& error) {
        prompts_.message(std::string("ERROR: ") + error.what());
    }
    // The records are reset and the contest list and dates are refilled even when the import
    // failed. Contests and dates that arrived with the import then appear after the refresh.
    records_.reset();
    fillContestsAndDates();
    refresh();
}

void TfmStatistics::bnWeakSpotsClick()
{
    // The action is empty unless setWeakSpotsAction supplied one.
    if (!weakSpotsAction_) {
        prompts_.message("ERROR: The weak-spot practice can be started only from the main window's Statistics.");
        return;
    }
    const std::string& currentPool = paths_[PathEntry::CallersSourceData];
    const std::string poolPath = paths_.programFolder() + "/" + weakSpotsPoolName;
    try {
        std::vector<std::string> current;
        // The weak-spot pool itself is not a source for the next one.
        if (fileExists(currentPool) && currentPool != poolPath)
            current = pool::readPoolFile(currentPool);
        const auto lines = weakSpotPool(history_, weakSpotsContest_, current, weakSpotsPoolSize);
        // With nothing to build from, no pool file is written.
        if (lines.empty()) {
            prompts_.message("ERROR: There is nothing to build a weak-spot pool from yet: no call of " +
                             weakSpotsContest_ + " was missed and no caller pool has been imported.");
            return;
        }
        // The pool is written before the action is given its path. The notice shows only when the
        // action reports success.
        writeLines(poolPath, lines);
        if (weakSpotsAction_(poolPath))
            prompts_.notice("Practise my weak spots",
                            std::to_string(lines.size()) +
                                " callers, the calls you missed first and then those richest in the characters you "
                                "miscopy most, are written to " +
                                poolPath + ". The next session draws its callers from them.",
                            NoticeIcon::Information);
    } catch (const FileError& error) {
        prompts_.error(error.what());
    } catch (const sql::Error& error) {
        prompts_.message(std::string("ERROR: ") + error.what());
    }
}

} // namespace zpt
