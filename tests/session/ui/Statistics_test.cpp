#include <gtest/gtest.h>

#include <QBarSet>
#include <QAbstractBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>

#include "core/TextFile.h"
#include "core/Utility.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "session/History.h"
#include "session/ui/Statistics.h"

namespace zpt {
namespace {

DateTime at(int day, int hour, int minute = 0)
{
    return encodeDateTime({2026, 12, day, hour, minute, 0, 0});
}

// Three sessions: two of the club test on the 1st and the 3rd, one of ARRL DX CW on the 2nd.
struct StatisticsWindow : ::testing::Test {
    test::TempFolder folder;
    PathCatalogue paths{folder.path()};
    test::FakeDialogs dialogs;
    test::FakePrompts prompts;
    History history{folder.file("ZPT-Simulator-Logs/h.sqlite")};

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

    struct Qso {
        const char* sent;
        const char* typed;
        int speed;
        int level;
        bool nameRight;
        bool numberRight;
    };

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
            r.logged = started + sequence / 1440.0;
            r.sent = {q.sent, "BOB", "12"};
            r.typed = {q.typed, q.nameRight ? "BOB" : "ROB", q.numberRight ? "12" : "13"};
            r.callRight = std::string(q.sent) == q.typed;
            r.exchange1Right = q.nameRight;
            r.exchange2Right = q.numberRight;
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
        for (const QChartView* view : window.findChildren<QChartView*>())
            out += view->chart()->series();
        return out;
    }

    static QList<QPointF> points(const TfmStatistics& window, const char* name)
    {
        for (QAbstractSeries* s : allSeries(window))
            if (s->objectName() == name)
                return static_cast<QLineSeries*>(s)->points();
        ADD_FAILURE() << "no series " << name;
        return {};
    }

    static QList<qreal> bars(const TfmStatistics& window, const char* name)
    {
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
};

TEST_F(StatisticsWindow, drawsEveryChartFromTheWholeHistory)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    window.show();
    EXPECT_EQ(window.deFrom->date(), QDate(2026, 12, 1));

    const auto perfect = points(window, "srPerfectShare");
    ASSERT_EQ(perfect.size(), 3);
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

    // 20 wpm: 5 QSOs, 2 perfect; 30 wpm: 4 QSOs, 3 perfect.
    EXPECT_EQ(points(window, "srSpeedAccuracy"), (QList<QPointF>{{20, 40.0}, {30, 75.0}}));
    // Levels in steps of ten: 40 (3 QSOs, 1 perfect), 50 (3, 2), 60 (2, both), 70 (1, none).
    EXPECT_EQ(points(window, "srLevelAccuracy"),
              (QList<QPointF>{{40, 100.0 / 3.0}, {50, 200.0 / 3.0}, {60, 100.0}, {70, 0.0}}));
    EXPECT_EQ(bars(window, "bsFieldErrors"), (QList<qreal>{3, 1, 1}));
    // The most frequent first; the chart lists them bottom up.
    const auto misses = window.shown().miscopies;
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_EQ(misses[0].text, "H copied as S");
    EXPECT_EQ(misses[0].count, 2);
    EXPECT_EQ(misses[1].text, "/P missing");
    EXPECT_EQ(bars(window, "bsMiscopies"), (QList<qreal>{1, 2}));
}

TEST_F(StatisticsWindow, theContestAndTheDateRangeNarrowEveryChart)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    window.cbContest->setCurrentText("Vexil ZPT");
    EXPECT_EQ(points(window, "srPerfectShare").size(), 2);
    EXPECT_EQ(bars(window, "bsFieldErrors"), (QList<qreal>{3, 1, 0}));

    window.deFrom->setDate(QDate(2026, 12, 2));
    ASSERT_EQ(points(window, "srPerfectShare").size(), 1);
    EXPECT_EQ(points(window, "srSpeedAccuracy"), (QList<QPointF>{{20, 0.0}, {30, 100.0}}));

    window.cbContest->setCurrentText("All contests");
    window.deTo->setDate(QDate(2026, 12, 2));
    EXPECT_EQ(points(window, "srPerfectShare").size(), 1);
    EXPECT_EQ(bars(window, "bsFieldErrors"), (QList<qreal>{0, 0, 1}));
    EXPECT_TRUE(window.shown().miscopies.empty());
}

TEST_F(StatisticsWindow, exportCsvWritesTheFilteredQsoTable)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    window.cbContest->setCurrentText("ARRL DX CW");
    dialogs.saveResult = folder.file("qsos.csv");
    QTest::mouseClick(window.bnExportCsv, Qt::LeftButton);
    const auto lines = readLines(folder.file("qsos.csv"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Contest,Session,QSO,UTC,Sent Call,", 0), 0u);
    EXPECT_EQ(lines[1].rfind("ARRL DX CW,2,0,2026-12-02 10:01:00,DL16BC,BOB,12,", 0), 0u) << lines[1];
}

TEST_F(StatisticsWindow, importSavedLogsTakesEachLogOnceAndRedraws)
{
    TfmStatistics window(history, paths, dialogs, prompts);
    writeLines(paths[PathEntry::ZptLogsDir] + "/QX0Z-2026-12-05-0900.log",
               {"Session of 10 minute duration started at: 2026-12-05 0900 for Vexil ZPT",
                logHeaderLine(Contest::VexilZpt),
                "2026-12-05 0901 " + padToWidth("K1ABC", 12) + " " + padToWidth("BOB", 12) + " " + padToWidth("12", 5) +
                    "  : " + padToWidth("OK", 11) + padToWidth("OK", 11) + padToWidth("OK", 11) + "3    600    25      80",
                "Session stopped at: 2026-12-05 0910"});
    QTest::mouseClick(window.bnImportLogs, Qt::LeftButton);
    QTest::mouseClick(window.bnImportLogs, Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "Imported 1 session (1 QSOs); 0 already in the history.");
    EXPECT_EQ(prompts.asked[1].text, "Imported 0 sessions (0 QSOs); 1 already in the history.");
    EXPECT_EQ(points(window, "srPerfectShare").size(), 4);
    EXPECT_EQ(history.qsoCount(), 10);
}

} // namespace
} // namespace zpt
