/*
 * Checks practice statistics read back from a History stored in a temporary SQLite file. The
 * fixture writes sessions of QSO records built from short Qso tables. The tests read them through
 * practiceStatistics, PracticeRecords, qsosBehind, weakSpotPool and qsoTableCsv. Character figures
 * count only calls that were miscopied without being busted. Sessions get a comfortable speed, a
 * perfect-percent trend and best-rate flags. Contest and date filters apply to the time each QSO
 * was logged, not to the session's start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fakes/TempFolder.h"
#include "keyer/KeyerCommand.h"
#include "session/History.h"
#include "session/PracticeStatistics.h"

namespace zpt {
namespace {

// One table row: the sent call, the call as typed, the speed in wpm, whether the second exchange
// was copied right, and the number of callers at once.
struct Qso {
    std::string sent;
    std::string typed;
    int speed = 25;
    bool exchangeRight = true;
    int pileup = 1;
};

// A history on a real file, filled session by session from short tables.
struct PracticeFigures : ::testing::Test {
    test::TempFolder folder;
    History history{folder.file("h.sqlite")};
    // Each session() call adds one to day before using it, so the first session starts at 46001
    // and each later one a day after the last.
    DateTime day = 46000;

    // A call counts as right only when typed equals sent. The first exchange is always right. The
    // second is typed as "13" instead of "12" when exchangeRight is false. The function returns
    // the new session's id, which Kind::Session selections use.
    std::int64_t session(const std::vector<Qso>& qsos, std::int64_t seconds = 600, const char* contest = "Vexil ZPT")
    {
        SessionRecord s;
        s.contest = contest;
        s.started = day += 1;
        s.secondsRun = seconds;
        s.ending = SessionEnding::Stopped;
        const auto id = history.beginSession(s);
        std::int32_t sequence = 0;
        for (const Qso& q : qsos) {
            QsoRecord r;
            r.sessionId = id;
            r.sequence = sequence++;
            // sequence has already been incremented here, so the QSO at index n is logged n+1
            // minutes after the start (1440 minutes make one day).
            r.logged = s.started + sequence / 1440.0;
            r.sent = {q.sent, "BOB", "12"};
            r.typed = {q.typed, "BOB", q.exchangeRight ? "12" : "13"};
            r.callRight = q.sent == q.typed;
            r.exchange1Right = true;
            r.exchange2Right = q.exchangeRight;
            // Points are one per right call, right first exchange and right second exchange. A
            // perfect QSO scores 3 and a QSO with the wrong exchange scores 2.
            r.points = int{r.callRight} + 1 + int{r.exchange2Right};
            r.speed = q.speed;
            r.level = 60;
            r.pileupSize = q.pileup;
            history.addQso(r);
        }
        return id;
    }

    // Returns n copies of one row, for sessions of identical QSOs.
    static std::vector<Qso> times(int n, const Qso& q) { return std::vector<Qso>(static_cast<std::size_t>(n), q); }

    // Searches linearly and returns nullptr when a character has no figures at all.
    const CharacterFigures* figuresOf(const PracticeStatistics& stats, char c)
    {
        for (const CharacterFigures& f : stats.characters)
            if (f.character == c)
                return &f;
        return nullptr;
    }
};

TEST_F(PracticeFigures, eachSentCharacterCountsItsMiscopiesAndBustsStayOutOfThem)
{
    // K1ABH→K1ABS misses one H. W1AH is right. K1ABC/P→K1ABC drops "/" and "P". SM5HU→G4XYZ and
    // DL1XX→"" are the two busts. That leaves H sent twice and missed once, and K sent twice, once
    // in K1ABH and once in K1ABC/P.
    session({{"K1ABH", "K1ABS"}, {"W1AH", "W1AH"}, {"K1ABC/P", "K1ABC"}, {"SM5HU", "G4XYZ"}, {"DL1XX", ""}});
    const PracticeStatistics stats = practiceStatistics(history, {});

    EXPECT_EQ(stats.callBusts, 2);
    const CharacterFigures* h = figuresOf(stats, 'H');
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->all.sent, 2);
    EXPECT_EQ(h->all.missed, 1);
    EXPECT_DOUBLE_EQ(h->all.percent(), 50.0);
    const CharacterFigures* slash = figuresOf(stats, '/');
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(slash->all.missed, 1);
    // The busted calls' characters count nowhere: "U" was only in a bust.
    EXPECT_EQ(figuresOf(stats, 'U'), nullptr);
    EXPECT_EQ(figuresOf(stats, 'M'), nullptr);
    EXPECT_EQ(figuresOf(stats, 'K')->all.sent, 2);
    // The worst first: "/P" always left out, then H.
    ASSERT_GE(stats.characters.size(), 3u);
    // P and "/" were each sent once and missed once, so they rank ahead of H at 50 %.
    EXPECT_EQ(stats.characters[0].character, 'P');
    EXPECT_EQ(stats.characters[1].character, '/');
    EXPECT_EQ(stats.characters[2].character, 'H');
    for (const CharacterMiss& m : stats.miscopies)
        EXPECT_EQ(m.text.find(" copied as G"), std::string::npos) << m.text;
    // The first argument is the typed call. A typed call that only lacks the sent call's "/P" is a
    // miscopy, not a bust.
    EXPECT_TRUE(isCallBust("G4XYZ", "SM5HU"));
    EXPECT_FALSE(isCallBust("K1ABC", "K1ABC/P"));
}

TEST_F(PracticeFigures, eachCharacterTellsItsWorstSpeedBandAndItsTrend)
{
    // Five earlier sessions: H miscopied at 30 wpm, never at 20.
    for (int i = 0; i < 5; ++i) {
        // Each earlier session sends H twice at 20 wpm and twice at 32 wpm, missing one of the
        // 32s. Over five sessions that is 10 at 20 wpm with no miss and 10 at 30+ with 5 misses.
        auto qsos = times(2, {"W1AH", "W1AH", 20});
        qsos.push_back({"W1AH", "W1AS", 32});
        qsos.push_back({"W1AH", "W1AH", 32});
        session(qsos);
    }
    // Five recent sessions: H copied right at 30 wpm too.
    for (int i = 0; i < 5; ++i)
        session(times(4, {"W1AH", "W1AH", 31}));
    const PracticeStatistics stats = practiceStatistics(history, {});
    const CharacterFigures* h = figuresOf(stats, 'H');
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->bySpeed[speedBandOf(20)].sent, 10);
    EXPECT_EQ(h->bySpeed[speedBandOf(20)].missed, 0);
    EXPECT_EQ(h->bySpeed[speedBandOf(31)].sent, 30);
    EXPECT_EQ(h->bySpeed[speedBandOf(31)].missed, 5);
    // 5 of 30 is 16.7 %, shown rounded to a whole "17 %".
    EXPECT_EQ(h->worstBandText(), "H at 30 wpm or more: 17 % wrong");
    // Here the first five sessions count as earlier and the last five as recent, so the misses
    // drop from 5 to 0.
    EXPECT_EQ(h->earlier.missed, 5);
    EXPECT_EQ(h->recent.missed, 0);
    EXPECT_EQ(h->trendText(), "better");
    // W is never miscopied: no band, steady.
    const CharacterFigures* w = figuresOf(stats, 'W');
    EXPECT_EQ(w->worstBandText(), "");
    EXPECT_EQ(w->trendText(), "steady");

    // The band edges sit at 20, 25 and 30 wpm; 19 falls in the lowest band and 45 in the top one.
    const std::vector<std::pair<std::int32_t, std::string>> bands{
        {5, "under 20 wpm"}, {19, "under 20 wpm"}, {20, "at 20\u201324 wpm"}, {29, "at 25\u201329 wpm"},
        {30, "at 30 wpm or more"}, {45, "at 30 wpm or more"}};
    for (const auto& [wpm, text] : bands)
        EXPECT_EQ(speedBandText(speedBandOf(wpm)), text) << wpm;
}

TEST_F(PracticeFigures, theSessionsShowComfortableSpeedTrendAndBests)
{
    // 20 wpm always right, 25 wpm right, 30 wpm mostly wrong.
    auto first = times(4, {"K1AB", "K1AB", 20});
    for (const Qso& q : times(4, {"K1AB", "K1AB", 26}))
        first.push_back(q);
    for (const Qso& q : times(4, {"K1AB", "K1AB", 30, false}))
        first.push_back(q);
    // Of these 12 QSOs, 8 are perfect over 1200 s. The four at 30 wpm have the wrong exchange, so
    // this session's comfortable speed is the 25 band, where 26 wpm falls.
    session(first, 1200);
    // Slower rate, all right at 30 wpm.
    session(times(4, {"K1AB", "K1AB", 30}), 1200);
    // The best rate so far.
    session(times(6, {"K1AB", "K1AB", 20}), 300);
    // A session without QSOs is listed but draws nothing.
    session({}, 600);

    const PracticeStatistics stats = practiceStatistics(history, {});
    ASSERT_EQ(stats.sessions.size(), 4u);
    const auto& s = stats.sessions;
    EXPECT_EQ(s[0].comfortableSpeed, 25);
    EXPECT_EQ(s[1].comfortableSpeed, 30);
    EXPECT_EQ(s[2].comfortableSpeed, 20);
    // A session with no QSOs has an empty comfortable speed instead of a zero.
    EXPECT_FALSE(s[3].comfortableSpeed);
    EXPECT_EQ(s[3].qsos, 0);
    // Best compares QSO rates: 12 in 20 minutes is 36 an hour, which the second session's 12 an
    // hour does not beat, while the third session's 72 does.
    EXPECT_TRUE(s[0].best);
    EXPECT_FALSE(s[1].best);
    EXPECT_TRUE(s[2].best);
    EXPECT_NEAR(s[0].perfectPercent, 100.0 * 8 / 12, 1e-9);
    // The trend is the running mean of perfect percent: the first session's 66.7 and the second's
    // 100 average to 83.3.
    EXPECT_NEAR(s[1].perfectTrend, (100.0 * 8 / 12 + 100.0) / 2, 1e-9);
    // 6 QSOs in 300 s is 6 × 3600 / 300 = 72 an hour.
    EXPECT_NEAR(s[2].qsosPerHour, 72.0, 1e-9);
    EXPECT_EQ(s[2].ending, SessionEnding::Stopped);
    // Over all: 30 wpm has 8 QSOs, 4 perfect; 25 wpm only 4 QSOs (fewer than a bucket needs).
    EXPECT_EQ(stats.comfortableSpeed, 20);
}

TEST_F(PracticeFigures, oneReadingCountsAnyContestAndDatesAsTheirQsosFall)
{
    session({{"K1ABC", "K1ABC"}, {"W1AW", "W1AX"}});                 // 46001
    session({{"DL1AA", "DL1AA"}}, 600, "ARRL DX CW");                 // 46002
    // session() adds one to day, so this session starts at 46011.999. Its first QSO, at +1/1440 ≈
    // 46011.9997, falls before 46012, and the next two fall after it.
    day = 46010.999;  // started a minute before midnight: its first QSO before, the others after
    session({{"G4ABC", "G4ABC"}, {"F5XX", "F5XX"}, {"OH2BB", "OH2BB"}});
    const PracticeRecords records(history);

    struct Case {
        const char* what;
        std::string contest;
        std::optional<DateTime> from;
        std::optional<DateTime> to;
        std::int64_t qsos;
        std::size_t sessionsListed;
        std::int64_t callErrors;
    };
    // In total there are 2 + 1 + 3 = 6 QSOs. The only call error is W1AW typed as W1AX. An empty
    // contest name matches every contest.
    const Case cases[] = {
        {"everything", "", {}, {}, 6, 3, 1},
        {"one contest", "Vexil ZPT", {}, {}, 5, 2, 1},
        {"the other contest", "ARRL DX CW", {}, {}, 1, 1, 0},
        {"a contest never practised", "CQ WW", {}, {}, 0, 0, 0},
        {"from midnight: a session started before, by its later QSOs", "", 46012.0, {}, 2, 1, 0},
        {"up to midnight: the same session by its first QSO", "", 46011.0, 46012.0 - 1e-7, 1, 1, 0},
        {"days without practice", "", 46003.0, 46010.0, 0, 0, 0},
        {"a contest and dates together", "Vexil ZPT", 46002.0, {}, 3, 1, 0},
    };
    for (const Case& c : cases) {
        // The filter is {contest, from, to}; a missing bound leaves that side open.
        const PracticeStatistics stats = records.statistics({c.contest, c.from, c.to});
        EXPECT_EQ(stats.qsos(), c.qsos) << c.what;
        EXPECT_EQ(stats.sessions.size(), c.sessionsListed) << c.what;
        EXPECT_EQ(stats.fieldErrors.call, c.callErrors) << c.what;
        // A session is listed only for the QSOs that fall inside the filter, so the per-session
        // counts must add up to the filtered total.
        std::int64_t inSessions = 0;
        for (const SessionProgress& p : stats.sessions)
            inSessions += p.qsos;
        EXPECT_EQ(inSessions, c.qsos) << c.what;
    }
    // The reading holds the history as it was; a new one sees what was added since.
    session({{"VK2XY", "VK2XY"}});
    // The first reading still reports 6 after the seventh QSO was written.
    EXPECT_EQ(records.statistics({}).qsos(), 6);
    EXPECT_EQ(PracticeRecords(history).statistics({}).qsos(), 7);
}

TEST_F(PracticeFigures, theQsosBehindABarOrARow)
{
    // The first session has an H miscopy at 20 wpm, a wrong exchange at 30 and a right QSO at 30.
    // The second session has an H miscopy and a bust, both at 30 wpm.
    const auto first = session({{"K1ABH", "K1ABS", 20}, {"W1AW", "W1AW", 30, false}, {"G3AAA", "G3AAA", 30}});
    session({{"SM5HH", "SM5HS", 30}, {"PA3HH", "XX9ZZZ", 30}});
    auto calls = [this](QsoSelection selection) {
        std::vector<std::string> out;
        for (const QsoRecord& q : qsosBehind(history, {}, selection))
            out.push_back(q.sent.call);
        return out;
    };
    using Kind = QsoSelection::Kind;
    // Results come newest first, so the second session's QSOs lead.
    EXPECT_EQ(calls({Kind::Speed, 30}), (std::vector<std::string>{"PA3HH", "SM5HH", "G3AAA", "W1AW"}));
    // Field 0 is the call and includes the bust PA3HH. Field 2 is the second exchange, which only
    // W1AW got wrong.
    EXPECT_EQ(calls({Kind::Field, 0}), (std::vector<std::string>{"PA3HH", "SM5HH", "K1ABH"}));
    EXPECT_EQ(calls({Kind::Field, 2}), (std::vector<std::string>{"W1AW"}));
    // A bust is behind no character.
    EXPECT_EQ(calls({Kind::Character, 'H'}), (std::vector<std::string>{"SM5HH", "K1ABH"}));
    // The id returned by session() selects that session's three QSOs.
    EXPECT_EQ(calls({Kind::Session, first}).size(), 3u);
    // The fixture stores level 60 for every QSO, so all five match.
    EXPECT_EQ(calls({Kind::Level, 60}).size(), 5u);
}

TEST_F(PracticeFigures, theWeakSpotPoolHoldsTheMissedCallsThenTheCallersRichestInWeakCharacters)
{
    // This Vexil session misses K1ABH twice, OH2HH once and F5ZZ by a bust. The ARRL session's
    // miss belongs to another contest and must not appear.
    session({{"K1ABH", "K1ABS"}, {"W2XYZ", "W2XYZ"}, {"OH2HH", "OH2HS"}, {"K1ABH", "K1ABS"}, {"F5ZZ", "G4AA"}});
    session({{"ARRLCALL", "ARRLCALX"}}, 600, "ARRL DX CW");
    const std::vector<std::string> pool{"<D,W1AW,JOE,5,10,25,200,>", "<D,HH5HH,ANN,7,0,25,200,>",
                                        "<D,K1ABH,BOB,12,0,25,200,>", "not a caller line"};
    // The last argument caps how many caller lines come back.
    const auto lines = weakSpotPool(history, "Vexil ZPT", pool, 4);
    // Newest miss first, each call once; the bust is a missed call too.
    ASSERT_EQ(lines.size(), 4u);
    // A missed QSO is turned back into a caller line from its sent call and exchange. The stored
    // level 60 is converted by keyer::levelFromPercent, while the pool lines keep their own 200.
    const std::string level = std::to_string(keyer::levelFromPercent(60));
    EXPECT_EQ(lines[0], "<D,F5ZZ,BOB,12,0,25," + level + ",>");
    EXPECT_EQ(lines[1], "<D,K1ABH,BOB,12,0,25," + level + ",>");
    EXPECT_EQ(lines[2], "<D,OH2HH,BOB,12,0,25," + level + ",>");
    // Then the pool callers with the most miscopied characters (H), skipping calls already in.
    EXPECT_EQ(lines[3], "<D,HH5HH,ANN,7,0,25,200,>");
    // With room for 10, the pool adds W1AW after HH5HH. The duplicate K1ABH and the line that is
    // no caller are skipped, giving 3 + 2 = 5.
    EXPECT_EQ(weakSpotPool(history, "Vexil ZPT", pool, 10).size(), 5u);
}

TEST_F(PracticeFigures, theCsvKeepsEveryCellThatASpreadsheetWouldRunAsText)
{
    // A leading =, +, -, @ or tab gets an apostrophe. A leading CR gets the apostrophe and quotes
    // as well. A comma forces quotes. A plain call stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"=1+1", "'=1+1"},   {"+SUM(A1)", "'+SUM(A1)"}, {"-2", "'-2"},          {"@A", "'@A"},
        {"\tK1AB", "'\tK1AB"}, {"\rK1AB", "\"'\rK1AB\""}, {"K1,AB", "\"K1,AB\""}, {"K1AB", "K1AB"}};
    std::vector<Qso> qsos;
    for (const auto& c : cases)
        qsos.push_back({"W1AW", c.first});
    session(qsos);
    const std::string csv = qsoTableCsv(history, {});
    for (const auto& [typed, cell] : cases)
        EXPECT_NE(csv.find(",W1AW,BOB,12,0,25,60," + cell + ","), std::string::npos) << cell;
}

TEST_F(PracticeFigures, theCsvEndsEachRowWithTheCallersAtOnceAfterTheOlderColumns)
{
    session({{"W1AW", "W1AW"}, {"K1ABC", "K1ABC", 25, true, 4}});
    const std::string csv = qsoTableCsv(history, {});
    std::vector<std::string> lines;
    // Rows are split on CRLF, so every row including the last must end with CRLF, or the count of
    // 3 fails.
    for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(csv.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u);
    // The columns a reader of the older table knows stay where they were.
    EXPECT_EQ(lines[0].rfind("Contest,Session,QSO,UTC,Sent Call,Sent Exchange 1,Sent Exchange 2,Pitch,Speed,Level,", 0),
              0u);
    EXPECT_TRUE(lines[0].ends_with(",Revised Call,Revised Exchange 1,Revised Exchange 2,Callers at Once")) << lines[0];
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 26) << line;
    // The three revised cells are empty for an unrevised QSO, and the last cell is the pileup size
    // given in the table, 1 here and 4 in the next row.
    EXPECT_TRUE(lines[1].ends_with(",W1AW,BOB,12,1,1,1,3,0,0,0,0,0,,,,,1")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",K1ABC,BOB,12,1,1,1,3,0,0,0,0,0,,,,,4")) << lines[2];
}

} // namespace
} // namespace zpt
