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

#include <algorithm>

#include "core/Dialogs.h"
#include "core/Prompts.h"
#include "core/TextFile.h"
#include "core/ui/Widgets.h"
#include "session/History.h"
#include "session/LogImport.h"

namespace zpt {
namespace {

constexpr const char* allContests = "All contests";
constexpr double unixEpochDay = 25569.0;  // 1970-01-01 as a day count since 1899-12-30

qint64 msecsSinceEpoch(DateTime value)
{
    return static_cast<qint64>((value - unixEpochDay) * 86400000.0);
}

QDate dateOf(DateTime value)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(value), Qt::UTC).date();
}

DateTime dayStart(const QDate& date)
{
    return encodeDateTime({date.year(), date.month(), date.day(), 0, 0, 0, 0});
}

QChart* addChart(QGridLayout* grid, int row, int column, const char* name, const QString& title, QWidget* parent,
                 int columnSpan = 1)
{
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
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QValueAxis* valueAxis(const QString& title, double low, double high)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(low, high);
    axis->setLabelFormat("%g");
    return axis;
}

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
    controls->addWidget(new QLabel("Contest:", this));
    controls->addWidget(cbContest);
    controls->addSpacing(12);
    controls->addWidget(new QLabel("From:", this));
    controls->addWidget(deFrom);
    controls->addWidget(new QLabel("To:", this));
    controls->addWidget(deTo);
    controls->addStretch(1);
    controls->addWidget(bnImportLogs);
    controls->addWidget(bnExportCsv);

    lblTotals = new QLabel(this);
    lblTotals->setObjectName("lblTotals");

    auto* grid = new QGridLayout;
    chProgress = addChart(grid, 0, 0, "chProgress", "Sessions: perfect QSOs and points per hour", this);
    chProgress->legend()->setVisible(true);
    chSpeed = addChart(grid, 0, 1, "chSpeed", "Perfect QSOs by caller speed", this);
    chLevel = addChart(grid, 0, 2, "chLevel", "Perfect QSOs by caller level", this);
    chFields = addChart(grid, 1, 0, "chFields", "Errors by field", this);
    chCharacters = addChart(grid, 1, 1, "chCharacters", "Characters most often miscopied", this, 2);
    chPileup = addChart(grid, 2, 0, "chPileup", "Perfect QSOs by callers at once", this);

    auto* column = new QVBoxLayout(this);
    column->addLayout(controls);
    column->addWidget(lblTotals);
    column->addLayout(grid, 1);

    fillContestsAndDates();
    connect(cbContest, &QComboBox::currentIndexChanged, this, &TfmStatistics::refresh);
    connect(deFrom, &QDateEdit::dateChanged, this, &TfmStatistics::refresh);
    connect(deTo, &QDateEdit::dateChanged, this, &TfmStatistics::refresh);
    connect(bnExportCsv, &QPushButton::clicked, this, &TfmStatistics::bnExportCsvClick);
    connect(bnImportLogs, &QPushButton::clicked, this, &TfmStatistics::bnImportLogsClick);
    refresh();
}

void TfmStatistics::fillContestsAndDates()
{
    const QSignalBlocker blockContest(cbContest);
    const QSignalBlocker blockFrom(deFrom);
    const QSignalBlocker blockTo(deTo);
    const QString chosen = cbContest->currentText();
    cbContest->clear();
    cbContest->addItem(allContests);
    std::vector<std::string> contests{vexilContestName, arrlContestName};
    for (const std::string& c : history_.contests())
        if (std::find(contests.begin(), contests.end(), c) == contests.end())
            contests.push_back(c);
    for (const std::string& c : contests)
        cbContest->addItem(fromLocal(c));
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
    if (cbContest->currentIndex() > 0)
        f.contest = toLocal(cbContest->currentText());
    f.from = dayStart(deFrom->date());
    f.to = dayStart(deTo->date().addDays(1)) - 1.0 / 86400000.0;
    return f;
}

void TfmStatistics::refresh()
{
    try {
        shown_ = practiceStatistics(history_, filter());
    } catch (const sql::Error& error) {
        prompts_.message(std::string("ERROR: ") + error.what());
        shown_ = PracticeStatistics{};
    }
    const FieldErrors& f = shown_.fieldErrors;
    lblTotals->setText(QString("%1 sessions, %2 QSOs").arg(shown_.sessions.size()).arg(f.qsos));
    drawProgress();
    drawAccuracy(chSpeed, shown_.bySpeed, "srSpeedAccuracy", "Caller speed (wpm)");
    drawAccuracy(chLevel, shown_.byLevel, "srLevelAccuracy", "Caller level (%)");
    drawAccuracy(chPileup, shown_.byPileup, "srPileupAccuracy", "Callers at once");
    drawFieldErrors();
    drawMiscopies();
}

void TfmStatistics::drawProgress()
{
    clearChart(chProgress);
    auto* perfect = new QLineSeries;
    perfect->setObjectName("srPerfectShare");
    perfect->setName("Perfect QSOs (%)");
    perfect->setPointsVisible(true);
    auto* rate = new QLineSeries;
    rate->setObjectName("srPointsPerHour");
    rate->setName("Points per hour");
    rate->setPointsVisible(true);
    double highestRate = 10;
    for (const SessionProgress& p : shown_.sessions) {
        const auto x = static_cast<qreal>(msecsSinceEpoch(p.started));
        perfect->append(x, p.perfectPercent);
        rate->append(x, p.pointsPerHour);
        highestRate = std::max(highestRate, p.pointsPerHour);
    }
    chProgress->addSeries(perfect);
    chProgress->addSeries(rate);
    auto* time = new QDateTimeAxis;
    time->setFormat("yyyy-MM-dd");
    time->setTitleText("Session (UTC)");
    if (!shown_.sessions.empty()) {
        const auto first = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(shown_.sessions.front().started), Qt::UTC);
        const auto last = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(shown_.sessions.back().started), Qt::UTC);
        time->setRange(first.addSecs(-1800), last.addSecs(1800));
    }
    chProgress->addAxis(time, Qt::AlignBottom);
    auto* share = valueAxis("Perfect (%)", 0, 100);
    chProgress->addAxis(share, Qt::AlignLeft);
    auto* points = valueAxis("Points/h", 0, highestRate * 1.1);
    chProgress->addAxis(points, Qt::AlignRight);
    perfect->attachAxis(time);
    perfect->attachAxis(share);
    rate->attachAxis(time);
    rate->attachAxis(points);
}

void TfmStatistics::drawAccuracy(QChart* chart, const std::vector<AccuracyBucket>& buckets, const char* seriesName,
                                 const QString& axisTitle)
{
    clearChart(chart);
    auto* series = new QLineSeries;
    series->setObjectName(seriesName);
    series->setPointsVisible(true);
    double low = 0;
    double high = 1;
    if (!buckets.empty()) {
        low = buckets.front().value;
        high = std::max<double>(buckets.back().value, low + 1);
    }
    for (const AccuracyBucket& b : buckets)
        series->append(b.value, b.perfectPercent());
    chart->addSeries(series);
    auto* x = valueAxis(axisTitle, low, high);
    auto* y = valueAxis("Perfect (%)", 0, 100);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

void TfmStatistics::drawFieldErrors()
{
    clearChart(chFields);
    const HistoryFilter f = filter();
    const bool arrl = f.contest == arrlContestName;
    const bool club = f.contest == vexilContestName;
    const QStringList fields{"Call", arrl ? "Report" : club ? "Name" : "Name / Report",
                             arrl ? "Power" : club ? "Number" : "Number / Power"};
    auto* set = new QBarSet("Wrong");
    set->setObjectName("bsFieldErrors");
    const FieldErrors& e = shown_.fieldErrors;
    *set << static_cast<qreal>(e.call) << static_cast<qreal>(e.exchange1) << static_cast<qreal>(e.exchange2);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chFields->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(fields);
    auto* counts = valueAxis("Wrong QSOs", 0, std::max<double>({1.0, double(e.call), double(e.exchange1), double(e.exchange2)}) * 1.15);
    chFields->addAxis(categories, Qt::AlignBottom);
    chFields->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(counts);
}

void TfmStatistics::drawMiscopies()
{
    clearChart(chCharacters);
    auto* set = new QBarSet("Times");
    set->setObjectName("bsMiscopies");
    QStringList texts;
    double most = 1;
    // The most frequent at the top of the chart, which draws the first category at the bottom.
    for (auto it = shown_.miscopies.rbegin(); it != shown_.miscopies.rend(); ++it) {
        texts << fromLocal(it->text);
        *set << static_cast<qreal>(it->count);
        most = std::max(most, static_cast<double>(it->count));
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chCharacters->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(texts);
    auto* counts = valueAxis("Times", 0, most * 1.15);
    chCharacters->addAxis(categories, Qt::AlignLeft);
    chCharacters->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(categories);
    series->attachAxis(counts);
}

void TfmStatistics::bnExportCsvClick()
{
    const auto path = dialogs_.chooseSaveFile(paths_[PathEntry::LogsDir], "ZPT-Practice-QSOs.csv");
    if (!path)
        return;
    try {
        replaceFile(*path, qsoTableCsv(history_, filter()));
    } catch (const FileError& error) {
        prompts_.error(error.what());
    } catch (const sql::Error& error) {
        prompts_.message(std::string("ERROR: ") + error.what());
    }
}

void TfmStatistics::bnImportLogsClick()
{
    try {
        const LogImportReport report = importSavedLogs(history_, savedLogFiles(paths_));
        prompts_.notice("Import saved logs", report.text(), NoticeIcon::Information);
    } catch (const sql::Error& error) {
        prompts_.message(std::string("ERROR: ") + error.what());
    }
    fillContestsAndDates();
    refresh();
}

} // namespace zpt
