/*
 * Tests the statistics window against a practice history held in a temporary folder, which the
 * fixture fills with three scripted sessions before each test. Each test builds a TfmStatistics
 * over that history with fake dialogs and prompts, then reads what it drew. Series and bar sets
 * are found by object name on every chart view, whatever tab is current. Tables and labels are
 * read as text. A contest chosen in the combo box shows at once. A changed date is only read after
 * a delay, so those tests call settle, which waits for the window's refresh counter to rise. Other
 * tests cover listing the QSOs behind a bar or a session, the weak-spots pool, CSV export and log
 * import.
 */
#include <gtest/gtest.h>

#include <QBarSet>
#include <QAbstractBarSeries>
#include <QChart>
#include <QXYSeries>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QBarCategoryAxis>
#include <QFontMetrics>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "core/Dialogs.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "session/History.h"
#include "session/ui/Statistics.h"

namespace zpt {
namespace {

// Builds a time in December 2026 on the given day, with the seconds and the last field zero.
DateTime at(int day, int hour, int minute = 0)
{
    return encodeDateTime({2026, 12, day, hour, minute, 0, 0});
}

// Three sessions: two of the club test on the 1st and the 3rd, one of ARRL DX CW on the 2nd.
struct StatisticsWindow : ::testing::Test {
    // Members are built in the order they are declared, so the folder must come before the
    // catalogue and the history that take their paths from it. It is also destroyed last.
    test::TempFolder folder;
    PathCatalogue paths{folder.path()};
    test::FakeDialogs dialogs;
    test::FakePrompts prompts;
    // The history database sits in a subfolder of the temporary folder, so each test starts from a
    // fresh file.
    History history{folder.file("ZPT-Simulator-Logs/h.sqlite")};

    // Sessions are added in date order. The export test expects the ARRL session as session 2,
    // which matches it being added second.
    StatisticsWindow()
    {
        // Club, 1st: 10 minutes, 4 QSOs at 20 wpm, 2 perfect; one H copied as S, one /P missing.
        addSession("Vexil ZPT", at(1, 10), 600,
                   {{"K1ABH", "K1ABS", 20, 40, true, true},
                    {"W1AW/P", "W1AW", 20, 40, true, true},
                    {"G3AAA", "G3AAA", 20, 45, true, true},
                    {"DL1BB", "DL1BB", 20, 55, true, true}});
        // ARRL, 2nd: 20 minutes, 2 QSOs at 30 wpm, 1 perfect; one power wrong.
        addSession("ARRL DX CW", at(2, 10), 1200,
                   {{"DL16BC", "DL16BC", 30, 50, true, false}, {"F5ABC", "F5ABC", 30, 50, true, true}});
        // Club, 3rd: 5 minutes, 2 perfect QSOs at 30 wpm, one name wrong at 20 wpm.
        addSession("Vexil ZPT", at(3, 10), 300,
                   {{"SM5HH", "SM5HH", 30, 60, true, true},
                    {"OH2AA", "OH2AA", 30, 60, true, true},
                    {"PA3HH", "PA3HS", 20, 70, false, true}});
    }

    // One scripted QSO. Whether the call was right is not stored here; addSession works it out by
    // comparing the sent call with the typed one.
    struct Qso {
        const char* sent;
        const char* typed;
        int speed;
        int level;
        bool nameRight;
        bool numberRight;
    };

    // Opens a session in the history and adds its QSOs with sequence numbers from 0. Every sent
    // exchange is BOB 12; a wrong name is typed as ROB and a wrong number as 13. Points are one
    // for each right field, so the first club session scores 2+2+3+3 = 10.
    void addSession(const char* contest, DateTime started, std::int64_t seconds, std::vector<Qso> qsos)
    {
        SessionRecord s;
        s.contest = contest;
        s.started = started;
        s.secondsRun = seconds;
        const auto id = history.beginSession(s);
        int sequence = 0;
        for (const Qso& q : qsos) {
            QsoRecord r;
            r.sessionId = id;
            r.sequence = sequence++;
            // Times are in days, so 1/1440 is one minute. The sequence has already been
            // incremented, so the first QSO is logged one minute after the start, as 10:01 in the
            // export test.
            r.logged = started + sequence / 1440.0;
            r.sent = {q.sent, "BOB", "12"};
            r.typed = {q.typed, q.nameRight ? "BOB" : "ROB", q.numberRight ? "12" : "13"};
            r.callRight = std::string(q.sent) == q.typed;
            r.exchange1Right = q.nameRight;
            r.exchange2Right = q.numberRight;
            // Each bool converts to 0 or 1, so points run from 0 to 3.
            r.points = int{r.callRight} + int{r.exchange1Right} + int{r.exchange2Right};
            r.speed = q.speed;
            r.level = q.level;
            history.addQso(r);
        }
    }

    // Every series of every chart in the window.
    static QList<QAbstractSeries*> allSeries(const TfmStatistics& window)
    {
        QList<QAbstractSeries*> out;
        // Collects the series of every chart view in the window, on hidden tabs as well.
        for (const QChartView* view : window.findChildren<QChartView*>())
            out += view->chart()->series();
        return out;
    }

    static QList<QPointF> points(const TfmStatistics& window, const char* name)
    {
        for (QAbstractSeries* s : allSeries(window))
            if (s->objectName() == name)
                return static_cast<QXYSeries*>(s)->points();   // line and scatter series alike
        // A missing series is a non-fatal failure. It returns an empty list, so the caller's size
        // assertion then stops the test.
        ADD_FAILURE() << "no series " << name;
        return {};
    }

    static QList<qreal> bars(const TfmStatistics& window, const char* name)
    {
        // Only bar series are searched. The bar set's values come back in category order.
        for (QAbstractSeries* s : allSeries(window))
            if (auto* barSeries = qobject_cast<QAbstractBarSeries*>(s))
                for (const QBarSet* set : barSeries->barSets())
                    if (set->objectName() == name) {
                        QList<qreal> out;
                        for (int i = 0; i < set->count(); ++i)
                            out << set->at(i);
                        return out;
                    }
        ADD_FAILURE() << "no bar set " << name;
        return {};
    }
    // Returns the bar series that owns the named set, so that a test can emit its clicked signal.
    static QAbstractBarSeries* barSeriesOf(const TfmStatistics& window, const char* setName)
    {
        for (QAbstractSeries* s : allSeries(window))
            if (auto* barSeries = qobject_cast<QAbstractBarSeries*>(s))
                for (const QBarSet* set : barSeries->barSets())
                    if (set->objectName() == setName)
                        return barSeries;
        ADD_FAILURE() << "no bar set " << setName;
        return nullptr;
    }

    // The figures of a date typed in are read once the typing settles.
    static void settle(const TfmStatistics& window)
    {
        // Takes the count before waiting. The wait runs the event loop for up to 3000 ms, which
        // lets the delayed refresh fire; the caller must change the date first.
        const int before = window.refreshes();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.refreshes() > before; }, 3000));
    }

    static QStringList column(const QTableWidget* table, int c)
    {
        QStringList out;
        // Expects every cell in the column to hold an item.
        for (int r = 0; r < table->rowCount(); ++r)
            out << table->item(r, c)->text();
        return out;
    }
};

TEST_F(StatisticsWindow, drawsEveryPageFromTheWholeHistory)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    window.show();
    // The From date starts at the day of the earliest session in the history.
    EXPECT_EQ(window.deFrom->date(), QDate(2026, 12, 1));
    EXPECT_EQ(window.lblTotals->text(), "3 sessions, 9 QSOs");

    const auto perfect = points(window, "srPerfectShare");
    ASSERT_EQ(perfect.size(), 3);
    // The perfect share per session is 2 of 4, 1 of 2 and 2 of 3.
    EXPECT_DOUBLE_EQ(perfect[0].y(), 50.0);
    EXPECT_DOUBLE_EQ(perfect[1].y(), 50.0);
    EXPECT_NEAR(perfect[2].y(), 66.667, 0.001);
    EXPECT_LT(perfect[0].x(), perfect[1].x());
    // Points 2+2+3+3 = 10 in 10 minutes; 2+3 = 5 in 20 minutes; 3+3+1 = 7 in 5 minutes.
    const auto rate = points(window, "srPointsPerHour");
    ASSERT_EQ(rate.size(), 3);
    EXPECT_DOUBLE_EQ(rate[0].y(), 60.0);
    EXPECT_DOUBLE_EQ(rate[1].y(), 15.0);
    EXPECT_DOUBLE_EQ(rate[2].y(), 84.0);
    // The trend is the mean of the sessions so far; the first and the third set a best rate.
    const auto trend = points(window, "srPerfectTrend");
    ASSERT_EQ(trend.size(), 3);
    EXPECT_NEAR(trend[2].y(), (50.0 + 50.0 + 200.0 / 3.0) / 3.0, 1e-9);
    const auto best = points(window, "srBestSessions");
    // Only two best sessions: the second session's 15 per hour does not beat the first session's
    // 60.
    ASSERT_EQ(best.size(), 2);
    EXPECT_DOUBLE_EQ(best[1].y(), 84.0);

    window.tabs->setCurrentIndex(1);
    // Every bucket has fewer than ten QSOs: all drawn pale.
    // 20 wpm: 5 QSOs, 2 perfect; 30 wpm: 4 QSOs, 3 perfect.
    EXPECT_EQ(bars(window, "bsSpeedAccuracyThin"), (QList<qreal>{40.0, 75.0}));
    // The solid set is zero where the pale set carries the value.
    EXPECT_EQ(bars(window, "bsSpeedAccuracy"), (QList<qreal>{0, 0}));
    // Levels in steps of ten: 40 (3 QSOs, 1 perfect), 50 (3, 2), 60 (2, both), 70 (1, none).
    EXPECT_EQ(bars(window, "bsLevelAccuracyThin"), (QList<qreal>{100.0 / 3.0, 200.0 / 3.0, 100.0, 0.0}));
    window.tabs->setCurrentIndex(2);
    // Call, name and number errors in that order: K1ABH, W1AW/P and PA3HH have wrong calls, PA3HH
    // a wrong name, DL16BC a wrong number.
    EXPECT_EQ(bars(window, "bsFieldErrors"), (QList<qreal>{3, 1, 1}));

    // K1ABH typed as K1ABS and PA3HH typed as PA3HS give the two H-as-S miscopies. The more
    // frequent miscopy comes first.
    const auto misses = window.shown().miscopies;
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_EQ(misses[0].text, "H copied as S");
    EXPECT_EQ(misses[0].count, 2);
    EXPECT_EQ(misses[1].text, "/P missing");
}

TEST_F(StatisticsWindow, theCharacterPageGivesEachCharactersRateInWholeLabels)
{
    // A bust, typed nothing like the call sent, adds to no character.
    addSession("Vexil ZPT", at(4, 10), 300, {{"UA9XX", "K1HHH", 30, 60, true, true}});
    TfmStatistics window(history, paths, dialogs, prompts);
    window.show();
    window.tabs->setCurrentIndex(3);
    // "/" left out once of once, P once of twice, H twice of six times.
    const auto rates = bars(window, "bsCharacters");
    ASSERT_EQ(rates.size(), 3);
    EXPECT_DOUBLE_EQ(rates[0], 100.0);
    EXPECT_DOUBLE_EQ(rates[1], 50.0);
    EXPECT_NEAR(rates[2], 100.0 / 3.0, 1e-9);
    const QTableWidget* table = window.twCharacters;
    // Columns hold the character, times sent, times missed and the rate to one decimal.
    EXPECT_EQ(column(table, 0).mid(0, 3), (QStringList{"/", "P", "H"}));
    EXPECT_EQ(column(table, 1)[2], "6");
    EXPECT_EQ(column(table, 2)[2], "2");
    EXPECT_EQ(column(table, 3)[2], "33.3");
    EXPECT_FALSE(column(table, 0).contains("U"));
    EXPECT_NE(window.lblBusts->text().indexOf("1 busted call "), -1) << window.lblBusts->text().toStdString();
    // Nothing is cut short at the window's own size.
    const QFontMetrics metrics(table->font());
    // Every column must be at least as wide as the text of each of its cells in the table's font.
    for (int c = 0; c < table->columnCount(); ++c)
        for (int r = 0; r < table->rowCount(); ++r)
            EXPECT_GE(table->columnWidth(c), metrics.horizontalAdvance(table->item(r, c)->text())) << r << "," << c;
    // Each category on the character chart's axis is just the single character.
    for (QAbstractAxis* axis : window.findChild<QChartView*>("chCharactersView")->chart()->axes(Qt::Horizontal))
        for (const QString& label : static_cast<QBarCategoryAxis*>(axis)->categories())
            EXPECT_EQ(label.size(), 1) << label.toStdString();
}

TEST_F(StatisticsWindow, aBarOrASessionListsTheQsosBehindIt)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    window.show();
    window.tabs->setCurrentIndex(1);
    QAbstractBarSeries* speed = barSeriesOf(window, "bsSpeedAccuracy");
    ASSERT_NE(speed, nullptr);
    // The bar index picks the speed bucket, and index 1 is 30 wpm. That bucket holds DL16BC,
    // F5ABC, SM5HH and OH2AA.
    emit speed->clicked(1, speed->barSets().front());
    EXPECT_EQ(window.twQsos->rowCount(), 4);
    EXPECT_NE(window.lblQsos->text().indexOf("30 wpm"), -1);
    // Newest first, sent beside typed.
    EXPECT_EQ(column(window.twQsos, 1)[0], "OH2AA");
    // The oldest row is DL16BC, whose number was typed as 13 against 12 sent. So column 5 is the
    // sent number and column 6 the typed one.
    EXPECT_EQ(column(window.twQsos, 6).last(), "13");
    EXPECT_EQ(column(window.twQsos, 5).last(), "12");

    window.tabs->setCurrentIndex(4);
    const QTableWidget* sessions = window.twSessions;
    // Sessions are listed oldest first, unlike the QSO list.
    ASSERT_EQ(sessions->rowCount(), 3);
    EXPECT_EQ(column(sessions, 0)[0], "2026-12-01 10:00");
    EXPECT_EQ(column(sessions, 1)[1], "ARRL DX CW");
    EXPECT_EQ(column(sessions, 2), (QStringList{"4", "2", "3"}));
    // QSOs per hour: 4 in 10 minutes is 24, 2 in 20 minutes is 6, 3 in 5 minutes is 36.
    EXPECT_EQ(column(sessions, 3), (QStringList{"24", "6", "36"}));
    // The fixture records no end for any session.
    EXPECT_EQ(column(sessions, 7)[0], "unfinished");
    emit window.twSessions->cellClicked(2, 0);
    // Row 2 is the third session. Its newest QSO is PA3HH, so its typed call PA3HS comes first.
    EXPECT_EQ(window.twQsos->rowCount(), 3);
    EXPECT_EQ(column(window.twQsos, 2)[0], "PA3HS");
}

TEST_F(StatisticsWindow, theContestAndTheDateRangeNarrowEveryChart)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    window.cbContest->setCurrentText("Vexil ZPT");
    // A contest choice shows at once, without settle, and before the window is ever shown.
    EXPECT_EQ(points(window, "srPerfectShare").size(), 2);

    window.deFrom->setDate(QDate(2026, 12, 2));
    settle(window);
    ASSERT_EQ(points(window, "srPerfectShare").size(), 1);
    window.tabs->setCurrentIndex(1);
    // Only the 3rd remains. At 20 wpm PA3HH is not perfect; at 30 wpm both QSOs are.
    EXPECT_EQ(bars(window, "bsSpeedAccuracyThin"), (QList<qreal>{0.0, 100.0}));

    window.cbContest->setCurrentText("All contests");
    window.deTo->setDate(QDate(2026, 12, 2));
    settle(window);
    // Only the ARRL session of the 2nd is left. A single session is written without a plural s.
    EXPECT_EQ(window.lblTotals->text(), "1 session, 2 QSOs");
    window.tabs->setCurrentIndex(2);
    EXPECT_EQ(bars(window, "bsFieldErrors"), (QList<qreal>{0, 0, 1}));
    // Both ARRL calls were copied right, so there is no miscopy.
    EXPECT_TRUE(window.shown().miscopies.empty());
}

TEST_F(StatisticsWindow, aDateTypedInIsReadOnceItSettles)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    const int before = window.refreshes();
    // Setting dates without running the event loop triggers no refresh at all.
    for (int day : {2, 1, 3, 2})
        window.deFrom->setDate(QDate(2026, 12, day));
    EXPECT_EQ(window.refreshes(), before);
    settle(window);
    // The four changes end in exactly one refresh, which reads the last date. That leaves the
    // sessions of the 2nd and 3rd, with 2+3 QSOs.
    EXPECT_EQ(window.refreshes(), before + 1);
    EXPECT_EQ(window.lblTotals->text(), "2 sessions, 5 QSOs");
}

TEST_F(StatisticsWindow, saysWhenThereIsNothingToShowAndWhy)
{
    {
        TfmStatistics window(history, paths, dialogs, prompts);
        window.deFrom->setDate(QDate(2026, 12, 3));
        window.deTo->setDate(QDate(2026, 12, 2));
        settle(window);
        EXPECT_EQ(window.lblTotals->text().toStdString().rfind("From is after To", 0), 0u);
        EXPECT_TRUE(window.tabs->isHidden());
    }
    // A new file name gives a history with no sessions.
    History empty(folder.file("empty.sqlite"));
    TfmStatistics window(empty, paths, dialogs, prompts);
    EXPECT_EQ(window.lblTotals->text(), "0 sessions, 0 QSOs");
    EXPECT_FALSE(window.lblEmpty->isHidden());
    EXPECT_EQ(window.lblEmpty->text().toStdString().rfind("No practice yet", 0), 0u);
    EXPECT_TRUE(window.tabs->isHidden());
    // With nothing recorded, the weak-spots button is disabled.
    EXPECT_FALSE(window.bnWeakSpots->isEnabled());
}

TEST_F(StatisticsWindow, saysPlainlyWhenPracticeIsNotBeingRecorded)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    // The recording label stays hidden until a note is set.
    EXPECT_TRUE(window.lblRecording->isHidden());
    window.setRecordingNote("Practice is not being recorded: the practice history /x cannot be written.");
    EXPECT_FALSE(window.lblRecording->isHidden());
    EXPECT_EQ(window.lblRecording->text().toStdString().rfind("Practice is not being recorded", 0), 0u);
}

TEST_F(StatisticsWindow, practiseMyWeakSpotsWritesAPoolAndHandsItOn)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    std::vector<std::string> handed;
    // The action gets the contest and a callback that receives the path of the written pool.
    window.setWeakSpotsAction("Vexil ZPT", [&handed](const std::string& pool) {
        handed.push_back(pool);
        return true;
    });
    QTest::mouseClick(window.bnWeakSpots, Qt::LeftButton);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], folder.file("WeakSpotsPool.txt"));
    // The pool is written into the temporary folder root.
    const auto lines = readLines(handed[0]);
    // The missed calls of the club test, newest first; no caller pool was imported.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("<D,PA3HH,BOB,12,0,20,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("<D,W1AW/P,BOB,12,0,20,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("<D,K1ABH,BOB,12,0,20,", 0), 0u) << lines[2];
    ASSERT_EQ(prompts.asked.size(), 1u);
    // The prompt reports how many callers went into the pool.
    EXPECT_NE(prompts.asked[0].text.find("3 callers"), std::string::npos) << prompts.asked[0].text;
}

TEST_F(StatisticsWindow, exportCsvOffersCsvFilesAndWritesTheFilteredQsoTable)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    window.cbContest->setCurrentText("ARRL DX CW");
    // The fake save dialog returns this path.
    dialogs.saveResult = folder.file("qsos.csv");
    QTest::mouseClick(window.bnExportCsv, Qt::LeftButton);
    const auto lines = readLines(folder.file("qsos.csv"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Contest,Session,QSO,UTC,Sent Call,", 0), 0u);
    // The first ARRL QSO is logged one minute after 10:00.
    EXPECT_EQ(lines[1].rfind("ARRL DX CW,2,0,2026-12-02 10:01:00,DL16BC,BOB,12,", 0), 0u) << lines[1];
    ASSERT_EQ(dialogs.opened.size(), 1u);
    // The save dialog opens in the logs folder with a default file name.
    EXPECT_EQ(dialogs.opened[0], "Save:" + paths[PathEntry::LogsDir] + "|ZPT-Practice-QSOs.csv");
    // The file types offered follow the extension of the file name.
    EXPECT_EQ(saveFileTypes("ZPT-Practice-QSOs.csv"), "CSV files (*.csv);;All files (*)");
    EXPECT_EQ(saveFileTypes("QX0Z-2026-12-15-1405.log"), "Log files (*.log);;All files (*)");
}

TEST_F(StatisticsWindow, importSavedLogsTakesEachLogOnceAndRedraws)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    // Writes one saved log in the fixed-width layout that import reads: a start line, the header
    // for the club test, one QSO line and a stop line.
    writeLines(paths[PathEntry::ZptLogsDir] + "/QX0Z-2026-12-05-0900.log",
               {"Session of 10 minute duration started at: 2026-12-05 0900 for Vexil ZPT",
                logHeaderLine(Contest::VexilZpt),
                "2026-12-05 0901 " + padToWidth("K1ABC", 12) + " " + padToWidth("BOB", 12) + " " + padToWidth("12", 5) +
                    "  : " + padToWidth("OK", 11) + padToWidth("OK", 11) + padToWidth("OK", 11) + "3    600    25      80",
                "Session stopped at: 2026-12-05 0910"});
    QTest::mouseClick(window.bnImportLogs, Qt::LeftButton);
    // The second import finds the log already in the history and adds nothing.
    QTest::mouseClick(window.bnImportLogs, Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "Imported 1 session (1 QSO); 0 already in the history.");
    EXPECT_EQ(prompts.asked[1].text, "Imported 0 sessions (0 QSOs); 1 already in the history.");
    EXPECT_EQ(points(window, "srPerfectShare").size(), 4);
    // The nine fixture QSOs plus the one imported.
    EXPECT_EQ(history.qsoCount(), 10);
}

} // namespace
} // namespace zpt
