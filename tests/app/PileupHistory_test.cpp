/*
 * Tests that each logged QSO records pileupSize, the number of callers answering at once, and that
 * practiceStatistics groups QSOs by that number. The fixture logs a QSO by placing the typed entry
 * in the fake view and pressing F3. A second test drops the newer columns from a history file to
 * check that such a file reads with one caller per QSO.
 */
#include <gtest/gtest.h>

#include "app/TrainerFixture.h"
#include "session/History.h"
#include "session/PracticeStatistics.h"
#include "session/Sqlite.h"

namespace zpt {
namespace {

// The number of callers answering at once, as the practice history keeps it.
struct PileupHistoryTest : test::TrainerFixture {
    History& history()
    {
        History* h = trainer.practice().history();
        EXPECT_NE(h, nullptr);
        return *h;
    }

    void log(const std::string& entry)
    {
        world.view.entry = entry;
        trainer.flow().keyF3();
    }
};

TEST_F(PileupHistoryTest, eachQsoKeepsHowManyCalledAtOnceAndTheStatisticsCountByIt)
{
    world.random.script = std::deque<int>(200, 0);   // no dupes, patience of two calls
    startSession(10);
    trainer.flow().keyF1();
    log("k1abc bob 12");             // one caller at a time
    trainer.state().callersAtOnce = 3;
    trainer.flow().keyF1();
    log("W2XYZ ANN 7");              // three calling
    log("G3AAA TOM 98");             // the two left: the pool of three has nobody new
    log("W2XYZ ANN 7");              // three again: the worked ones come back from the pool

    const auto qsos = history().qsos({});
    ASSERT_EQ(qsos.size(), 4u);
    const int sizes[] = {1, 3, 2, 3};
    for (std::size_t i = 0; i < qsos.size(); ++i)
        EXPECT_EQ(qsos[i].pileupSize, sizes[i]) << i;
    EXPECT_EQ(qsos[1].sent.call, "W2XYZ");
    EXPECT_EQ(qsos[2].sent.call, "G3AAA");

    const PracticeStatistics stats = practiceStatistics(history(), {});
    ASSERT_EQ(stats.byPileup.size(), 3u);
    struct Bucket {
        int callers;
        int qsos;
        int perfect;
    };
    // The buckets follow from the sizes 1, 3, 2, 3: one QSO with one caller, one with two and two
    // with three. The single two-caller QSO does not count as perfect.
    const Bucket expected[] = {{1, 1, 1}, {2, 1, 0}, {3, 2, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stats.byPileup[i].value, expected[i].callers);
        EXPECT_EQ(stats.byPileup[i].qsos, expected[i].qsos);
        EXPECT_EQ(stats.byPileup[i].perfect, expected[i].perfect);
    }
}

TEST(PileupHistory, aFileFromBeforePileupsReadsEveryQsoAsMadeWithOneCaller)
{
    test::TempFolder folder;
    const std::string path = folder.file("h.sqlite");
    {
        History history(path);
        SessionRecord s;
        s.contest = "Vexil ZPT";
        s.started = 46000.5;
        const auto id = history.beginSession(s);
        QsoRecord q;
        q.sessionId = id;
        q.logged = 46000.6;
        q.pileupSize = 5;
        history.addQso(q);
    }
    {
        sql::Database db(path);
        // Dropping both columns and setting user_version to 2 makes the file look older. On
        // reopening, the stored 5 is gone, and the QSO must read back with pileupSize 1.
        db.execute("ALTER TABLE qsos DROP COLUMN pileup_size; ALTER TABLE sessions DROP COLUMN claimed_score; "
                   "PRAGMA user_version = 2;");
    }
    History history(path);
    const auto qsos = history.qsos({});
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(qsos[0].pileupSize, 1);
}

} // namespace
} // namespace zpt
