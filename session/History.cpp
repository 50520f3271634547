#include "session/History.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zpt {
namespace {

// The first schema: sessions and QSOs.
constexpr const char* schemaVersion1 = R"(
CREATE TABLE sessions (
    id INTEGER PRIMARY KEY,
    contest TEXT NOT NULL,
    started REAL NOT NULL,
    ended REAL,
    ending INTEGER NOT NULL DEFAULT 0,
    seconds_run INTEGER NOT NULL DEFAULT 0,
    minutes_configured INTEGER NOT NULL DEFAULT 0,
    open_ended INTEGER NOT NULL DEFAULT 0,
    prefill_bonus INTEGER NOT NULL DEFAULT 0,
    pool_file TEXT, source_file TEXT,
    pool_size INTEGER, pitch_limit INTEGER, min_speed INTEGER, max_speed INTEGER,
    min_volume INTEGER, max_volume INTEGER,
    callers_sent INTEGER, perfect_qsos INTEGER, total_points INTEGER, bonus_count INTEGER,
    correct_calls INTEGER, correct_names INTEGER, correct_numbers INTEGER,
    speed_maximum INTEGER, speed_total INTEGER,
    pitch_maximum INTEGER, pitch_minimum INTEGER, pitch_total INTEGER,
    volume_maximum INTEGER, volume_minimum INTEGER, volume_total INTEGER,
    call_requests INTEGER, name_requests INTEGER, number_requests INTEGER, again_requests INTEGER
);
CREATE INDEX sessions_started ON sessions(started);
CREATE TABLE qsos (
    id INTEGER PRIMARY KEY,
    session_id INTEGER NOT NULL REFERENCES sessions(id),
    sequence INTEGER NOT NULL,
    logged REAL NOT NULL,
    sent_call TEXT NOT NULL, sent_exchange1 TEXT NOT NULL, sent_exchange2 TEXT NOT NULL,
    pitch INTEGER NOT NULL, speed INTEGER NOT NULL, level INTEGER NOT NULL,
    typed_call TEXT NOT NULL, typed_exchange1 TEXT NOT NULL, typed_exchange2 TEXT NOT NULL,
    call_right INTEGER NOT NULL, exchange1_right INTEGER NOT NULL, exchange2_right INTEGER NOT NULL,
    points INTEGER NOT NULL, bonus INTEGER NOT NULL,
    call_requests INTEGER, name_requests INTEGER, number_requests INTEGER, again_requests INTEGER,
    first_sound_ms INTEGER,
    UNIQUE (session_id, sequence)
);
CREATE INDEX qsos_logged ON qsos(logged);
)";

// Version 2: revisions kept beside what was judged, and the saved logs taken in.
constexpr const char* migrateTo2 = R"(
ALTER TABLE qsos ADD COLUMN revised_call TEXT;
ALTER TABLE qsos ADD COLUMN revised_exchange1 TEXT;
ALTER TABLE qsos ADD COLUMN revised_exchange2 TEXT;
ALTER TABLE sessions ADD COLUMN imported_from TEXT;
CREATE TABLE imported_files (
    file_key TEXT PRIMARY KEY,
    path TEXT NOT NULL,
    session_id INTEGER REFERENCES sessions(id)
);
)";

// Version 3: the score as a contest defined by a file counts it (empty for the
// built-in contests and for sessions recorded before).
constexpr const char* migrateTo3 = R"(
ALTER TABLE sessions ADD COLUMN claimed_score INTEGER;
)";

// Version 4: how many callers answered at once when the QSO was made; a QSO
// of an older file was made with one.
constexpr const char* migrateTo4 = R"(
ALTER TABLE qsos ADD COLUMN pileup_size INTEGER NOT NULL DEFAULT 1;
)";

// Column order here is both the 1-based bind order of bindQso and the 0-based read order of
// readQso; its 26 names match the 26 placeholders of insertQsoSql.
constexpr const char* qsoColumns =
    "session_id, sequence, logged, sent_call, sent_exchange1, sent_exchange2, pitch, speed, level, "
    "typed_call, typed_exchange1, typed_exchange2, call_right, exchange1_right, exchange2_right, points, bonus, "
    "call_requests, name_requests, number_requests, again_requests, first_sound_ms, "
    "revised_call, revised_exchange1, revised_exchange2, pileup_size";

// Holds 38 names with id first. Inserts and updates skip id by adding 4 to this pointer, which
// only works while the list starts with exactly "id, ". The remaining 37 are bound by bindSession
// as indexes 1 to 37.
constexpr const char* sessionColumns =
    "id, contest, started, ended, ending, seconds_run, minutes_configured, open_ended, prefill_bonus, "
    "pool_file, source_file, pool_size, pitch_limit, min_speed, max_speed, min_volume, max_volume, "
    "callers_sent, perfect_qsos, total_points, bonus_count, correct_calls, correct_names, correct_numbers, "
    "speed_maximum, speed_total, pitch_maximum, pitch_minimum, pitch_total, volume_maximum, volume_minimum, "
    "volume_total, call_requests, name_requests, number_requests, again_requests, imported_from, claimed_score";

std::string insertQsoSql()
{
    return std::string("INSERT INTO qsos (") + qsoColumns +
           ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
}

// Booleans are stored as 0 or 1. A QSO without a revision gets NULL in all three revised columns,
// which readQso relies on.
void bindQso(sql::Statement& s, const QsoRecord& q)
{
    s.bind(1, q.sessionId).bind(2, q.sequence).bind(3, q.logged);
    s.bind(4, q.sent.call).bind(5, q.sent.exchange1).bind(6, q.sent.exchange2);
    s.bind(7, q.pitch).bind(8, q.speed).bind(9, q.level);
    s.bind(10, q.typed.call).bind(11, q.typed.exchange1).bind(12, q.typed.exchange2);
    s.bind(13, int{q.callRight}).bind(14, int{q.exchange1Right}).bind(15, int{q.exchange2Right});
    s.bind(16, q.points).bind(17, int{q.bonus});
    s.bind(18, q.requests.call).bind(19, q.requests.name).bind(20, q.requests.number).bind(21, q.requests.again);
    s.bind(22, q.firstSoundToLoggedMs);
    if (q.revised) {
        s.bind(23, q.revised->call).bind(24, q.revised->exchange1).bind(25, q.revised->exchange2);
    } else {
        s.bindNull(23).bindNull(24).bindNull(25);
    }
    s.bind(26, q.pileupSize);
}

// Reads by position in qsoColumns order, so it serves both a plain SELECT and the q.-prefixed one
// of qsos().
QsoRecord readQso(const sql::Statement& s)
{
    QsoRecord q;
    q.sessionId = s.integer(0);
    q.sequence = static_cast<std::int32_t>(s.integer(1));
    q.logged = s.real(2);
    q.sent = {s.text(3), s.text(4), s.text(5)};
    q.pitch = static_cast<std::int32_t>(s.integer(6));
    q.speed = static_cast<std::int32_t>(s.integer(7));
    q.level = static_cast<std::int32_t>(s.integer(8));
    q.typed = {s.text(9), s.text(10), s.text(11)};
    q.callRight = s.integer(12) != 0;
    q.exchange1Right = s.integer(13) != 0;
    q.exchange2Right = s.integer(14) != 0;
    q.points = static_cast<std::int32_t>(s.integer(15));
    q.bonus = s.integer(16) != 0;
    q.requests = {static_cast<std::int32_t>(s.integer(17)), static_cast<std::int32_t>(s.integer(18)),
                  static_cast<std::int32_t>(s.integer(19)), static_cast<std::int32_t>(s.integer(20))};
    q.firstSoundToLoggedMs = s.optionalInteger(21);
    // Only revised_call is tested, since bindQso writes the three revised columns together, NULL
    // or not.
    if (!s.isNull(22))
        q.revised = QsoFields{s.text(22), s.text(23), s.text(24)};
    q.pileupSize = static_cast<std::int32_t>(s.integer(25));
    return q;
}

// Binds the session's values from index 1 on, in the order of sessionColumns after the id.
void bindSession(sql::Statement& s, const SessionRecord& r)
{
    const SessionCounters& t = r.totals;
    // Each put takes the next index, so the order of the calls below must follow sessionColumns
    // after id.
    int i = 0;
    auto put = [&s, &i](const auto& value) { s.bind(++i, value); };
    put(r.contest);
    put(r.started);
    put(r.ended);
    put(static_cast<int>(r.ending));
    put(r.secondsRun);
    put(static_cast<std::int64_t>(r.minutesConfigured));
    put(int{r.openEnded});
    put(int{r.prefillBonus});
    put(r.pool.poolFile);
    put(r.pool.sourceFile);
    // Pool settings fill indexes 10 to 15 and the 19 counters 16 to 34, leaving 36 and 37 for the
    // two columns after them.
    for (std::int32_t v : {r.pool.poolSize, r.pool.pitchLimit, r.pool.minSpeed, r.pool.maxSpeed, r.pool.minVolume,
                           r.pool.maxVolume})
        put(v);
    for (std::int64_t v : {std::int64_t{t.callersSent}, std::int64_t{t.perfectQsos}, std::int64_t{t.totalPoints},
                           std::int64_t{t.bonusCount}, std::int64_t{t.correctCalls}, std::int64_t{t.correctNames},
                           std::int64_t{t.correctNumbers}, std::int64_t{t.speedMaximum}, std::int64_t{t.speedTotal},
                           std::int64_t{t.pitchMaximum}, std::int64_t{t.pitchMinimum}, std::int64_t{t.pitchTotal},
                           std::int64_t{t.volumeMaximum}, std::int64_t{t.volumeMinimum}, std::int64_t{t.volumeTotal},
                           std::int64_t{t.callRequests}, std::int64_t{t.nameRequests}, std::int64_t{t.numberRequests},
                           std::int64_t{t.agnRequests}})
        put(v);
    // An empty importedFrom is stored as NULL; the index still advances by one either way.
    if (r.importedFrom.empty())
        s.bindNull(++i);
    else
        put(r.importedFrom);
    put(r.claimedScore);
}

// Positions follow sessionColumns with id at 0; ended and claimedScore stay empty when their
// columns are NULL.
SessionRecord readSession(const sql::Statement& s)
{
    SessionRecord r;
    auto i32 = [&s](int c) { return static_cast<std::int32_t>(s.integer(c)); };
    auto u32 = [&s](int c) { return static_cast<std::uint32_t>(s.integer(c)); };
    r.id = s.integer(0);
    r.contest = s.text(1);
    r.started = s.real(2);
    if (!s.isNull(3))
        r.ended = s.real(3);
    r.ending = static_cast<SessionEnding>(s.integer(4));
    r.secondsRun = s.integer(5);
    r.minutesConfigured = u32(6);
    r.openEnded = s.integer(7) != 0;
    r.prefillBonus = s.integer(8) != 0;
    r.pool = {s.text(9), s.text(10), i32(11), i32(12), i32(13), i32(14), i32(15), i32(16)};
    SessionCounters& t = r.totals;
    t.callersSent = i32(17);
    t.perfectQsos = i32(18);
    t.totalPoints = i32(19);
    t.bonusCount = i32(20);
    t.correctCalls = i32(21);
    t.correctNames = i32(22);
    t.correctNumbers = i32(23);
    t.speedMaximum = u32(24);
    t.speedTotal = u32(25);
    t.pitchMaximum = u32(26);
    t.pitchMinimum = u32(27);
    t.pitchTotal = u32(28);
    t.volumeMaximum = u32(29);
    t.volumeMinimum = u32(30);
    t.volumeTotal = u32(31);
    t.callRequests = i32(32);
    t.nameRequests = i32(33);
    t.numberRequests = i32(34);
    t.agnRequests = i32(35);
    r.importedFrom = s.text(36);
    if (!s.isNull(37))
        r.claimedScore = s.integer(37);
    return r;
}

// " WHERE ..." for the filter on a date-time column, with its values bound from index 1.
struct FilterClause {
    // Holds the WHERE text built by filterClause; bind must follow the same order in which
    // filterClause adds conditions (contest, from, to). For a filter with only a contest and a to,
    // the text is " WHERE contest = ? AND started <= ?", with the contest at 1 and the end at 2.
    std::string sql;
    void bind(sql::Statement& s, const HistoryFilter& f) const
    {
        int i = 1;
        if (!f.contest.empty())
            s.bind(i++, f.contest);
        if (f.from)
            s.bind(i++, *f.from);
        if (f.to)
            s.bind(i++, *f.to);
    }
};

// Both time bounds are inclusive; an empty contest and absent bounds add nothing, giving an empty
// string.
FilterClause filterClause(const HistoryFilter& f, const char* timeColumn, const char* contestColumn)
{
    std::string where;
    auto add = [&where](const std::string& part) { where += (where.empty() ? " WHERE " : " AND ") + part; };
    if (!f.contest.empty())
        add(std::string(contestColumn) + " = ?");
    if (f.from)
        add(std::string(timeColumn) + " >= ?");
    if (f.to)
        add(std::string(timeColumn) + " <= ?");
    return {where};
}

// lstat counts a name as taken even when it is a symbolic link whose target is missing.
bool pathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

// Unfinished, and any stored value outside the enum, fall through to "unfinished".
const char* sessionEndingText(SessionEnding ending)
{
    switch (ending) {
    case SessionEnding::Stopped: return "stopped";
    case SessionEnding::RanOut: return "ran out";
    case SessionEnding::Unfinished: break;
    }
    return "unfinished";
}

// Writable opens migrate first, so the repair runs on the current schema. Device and inode are
// taken for stillAtPath; if stat fails they are left as they were.
History::History(const std::string& path, sql::Database::Access access)
    : db_(path, access), readOnly_(access == sql::Database::Access::ReadOnly)
{
    if (readOnly_)
        checkSchemaReadable();
    else
        createOrMigrate();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    if (!readOnly_)
        repairUnfinishedSessions();
}

// Returns null for a path that is missing or not a regular file, or when opening throws
// sql::Error; other exceptions pass through.
std::unique_ptr<History> History::openReadOnly(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    try {
        return std::make_unique<History>(path, sql::Database::Access::ReadOnly);
    } catch (const sql::Error&) {
        return nullptr;
    }
}

// Comparing device and inode makes a file replaced or moved at the same path count as gone, not
// only a deleted one.
bool History::stillAtPath() const
{
    struct stat st {};
    return ::stat(path().c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

// Any version other than the current one, older or newer, is refused, because migrating would need
// writing.
void History::checkSchemaReadable()
{
    auto version = db_.prepare("PRAGMA user_version");
    version.step();
    const std::int64_t found = version.integer(0);
    if (found != schemaVersion)
        throw sql::Error("The practice history " + db_.path() + " has schema " + std::to_string(found) +
                             " and cannot be read without being written",
                         0);
}

// The inner join picks only unended sessions with no run time that have at least one QSO, then
// recomputes their totals from those QSOs. Returns how many sessions were repaired.
int History::repairUnfinishedSessions()
{
    // A session still running in another instance is repaired too; that
    // instance writes its own end over it when the session ends.
    auto find = db_.prepare(
        "SELECT s.id, MAX(q.logged), COUNT(*), SUM(q.call_right AND q.exchange1_right AND q.exchange2_right), "
        "SUM(q.points), SUM(q.bonus), SUM(q.call_right), SUM(q.exchange1_right), SUM(q.exchange2_right), "
        "SUM(COALESCE(q.call_requests, 0)), SUM(COALESCE(q.name_requests, 0)), "
        "SUM(COALESCE(q.number_requests, 0)), SUM(COALESCE(q.again_requests, 0)), s.started "
        "FROM sessions s JOIN qsos q ON q.session_id = s.id "
        "WHERE s.ended IS NULL AND s.seconds_run = 0 GROUP BY s.id");
    struct Repair {
        std::int64_t id;
        DateTime last;
        std::int64_t values[12];
        DateTime started;
    };
    std::vector<Repair> repairs;
    while (find.step()) {
        // Query columns 2 to 12 go to values[0] to values[10], in the order of placeholders 3 to
        // 13 of the update below.
        Repair r{find.integer(0), find.real(1), {}, find.real(13)};
        for (int c = 0; c < 11; ++c)
            r.values[c] = find.integer(c + 2);
        repairs.push_back(r);
    }
    if (repairs.empty())
        return 0;
    sql::Transaction transaction(db_);
    auto update = db_.prepare(
        "UPDATE sessions SET ended = ?, seconds_run = ?, callers_sent = MAX(COALESCE(callers_sent, 0), ?), "
        "perfect_qsos = ?, total_points = ?, bonus_count = ?, correct_calls = ?, correct_names = ?, "
        "correct_numbers = ?, call_requests = ?, name_requests = ?, number_requests = ?, again_requests = ? "
        "WHERE id = ?");
    for (const Repair& r : repairs) {
        update.reset();
        // It ran at least until its last QSO was logged.
        const auto seconds = std::max<std::int64_t>(1, std::llround((r.last - r.started) * 86400.0));
        // Times are in days, so the difference times 86400 gives seconds: a start at 0.5 and a
        // last QSO at 0.5 + 90/86400 give 90. A single QSO logged at the start still gives 1,
        // keeping seconds_run above zero.
        update.bind(1, r.last).bind(2, seconds);
        for (int c = 0; c < 11; ++c)
            update.bind(3 + c, r.values[c]);
        update.bind(14, r.id);
        update.run();
    }
    transaction.commit();
    return static_cast<int>(repairs.size());
}

// A file newer than this program throws; one at the current version only gets a checkpoint,
// folding any journal left by an earlier run.
void History::createOrMigrate()
{
    // WAL: a writer never blocks the statistics window reading, and a commit is
    // one append. NORMAL keeps every commit through a crash of the program; only
    // a power cut may take back the last ones, never damage the file.
    db_.execute("PRAGMA journal_mode=WAL");
    db_.execute("PRAGMA synchronous=NORMAL");
    db_.execute("PRAGMA foreign_keys=ON");
    // The journal is folded into the file when a session ends (checkpoint()),
    // never in the middle of recording a QSO, where it would cost a flush.
    db_.execute("PRAGMA wal_autocheckpoint=0");

    auto version = db_.prepare("PRAGMA user_version");
    version.step();
    const std::int64_t found = version.integer(0);
    version.reset();
    if (found > schemaVersion)
        throw sql::Error("The practice history " + db_.path() + " was written by a newer version of the program (schema " +
                             std::to_string(found) + ")",
                         0);
    if (found == schemaVersion) {
        checkpoint();
        return;
    }

    // Each missing step runs in order: a file at version 2 gets only migrateTo3 and migrateTo4.
    // The new version is written in the same transaction, so a failing step leaves the old version
    // and schema.
    sql::Transaction transaction(db_);
    if (found < 1)
        db_.execute(schemaVersion1);
    if (found < 2)
        db_.execute(migrateTo2);
    if (found < 3)
        db_.execute(migrateTo3);
    if (found < 4)
        db_.execute(migrateTo4);
    db_.execute(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str());
    transaction.commit();
}

// Only errors that sql::isDamage recognises lead to moving the file aside; any other error returns
// its message with no history.
History::Opened History::openOrReplace(const std::string& path)
{
    Opened opened;
    try {
        opened.history = std::make_unique<History>(path);
        return opened;
    } catch (const sql::Error& error) {
        if (!sql::isDamage(error)) {
            opened.message = std::string("ERROR: ") + error.what();
            return opened;
        }
    }
    std::string aside = path + ".damaged";
    // The first free name is used: path.damaged, then path.damaged-2, path.damaged-3 and so on.
    for (int n = 2; pathExists(aside); ++n)
        aside = path + ".damaged-" + std::to_string(n);
    // If the move fails the damaged file stays in place and no history is opened.
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        opened.message = "ERROR: The practice history " + path +
                         " is damaged and could not be moved aside; practice is not recorded.";
        return opened;
    }
    // The journal belongs to the damaged file and goes with it.
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    // Opening again creates a fresh file at the path; even on success the message tells where the
    // damaged one went.
    try {
        opened.history = std::make_unique<History>(path);
        opened.message = "ERROR: The practice history " + path + " was damaged. It has been moved aside to " +
                         aside + " and a new practice history has been started.";
    } catch (const sql::Error& error) {
        opened.message = std::string("ERROR: ") + error.what();
    }
    return opened;
}

// The id column is left out, so SQLite assigns it; the new row id is returned.
std::int64_t History::beginSession(const SessionRecord& session)
{
    auto s = db_.prepare(std::string("INSERT INTO sessions (") + (sessionColumns + 4) +
                         ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    bindSession(s, session);
    s.run();
    return db_.lastInsertId();
}

// Turns sessionColumns without id into "contest = ?, started = ?, …", so bindSession's 37 indexes
// fit and the id takes index 38.
void History::endSession(const SessionRecord& session)
{
    std::string setList;
    std::string columns = sessionColumns + 4;
    std::size_t pos = 0;
    while (pos < columns.size()) {
        std::size_t end = columns.find(',', pos);
        if (end == std::string::npos)
            end = columns.size();
        std::string name = columns.substr(pos, end - pos);
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        setList += (setList.empty() ? "" : ", ") + name + " = ?";
        pos = end + 1;
    }
    auto s = db_.prepare("UPDATE sessions SET " + setList + " WHERE id = ?");
    bindSession(s, session);
    s.bind(38, session.id);
    s.run();
}

// The insert is prepared on first use and reused, reset before each QSO is bound. A repeated
// sequence within a session fails on the UNIQUE constraint.
void History::addQso(const QsoRecord& qso)
{
    if (!insertQso_)
        insertQso_.emplace(db_.prepare(insertQsoSql()));
    insertQso_->reset();
    bindQso(*insertQso_, qso);
    insertQso_->run();
}

// Returns false when no QSO has that session and sequence.
bool History::reviseQso(std::int64_t sessionId, std::int32_t sequence, const QsoFields& revised)
{
    auto s = db_.prepare(
        "UPDATE qsos SET revised_call = ?, revised_exchange1 = ?, revised_exchange2 = ? "
        "WHERE session_id = ? AND sequence = ?");
    s.bind(1, revised.call).bind(2, revised.exchange1).bind(3, revised.exchange2).bind(4, sessionId).bind(5, sequence);
    s.run();
    return db_.changes() > 0;
}

std::int64_t History::addImportedSession(SessionRecord session, std::vector<QsoRecord> qsos,
                                        const std::vector<std::string>& fileKeys,
                                        std::optional<std::int64_t> replacing)
{
    // With replacing, the old session's QSOs are deleted and its file keys detached before the
    // session row goes, since foreign keys are enforced and both tables refer to sessions.
    sql::Transaction transaction(db_);
    if (replacing) {
        for (const char* sql : {"DELETE FROM qsos WHERE session_id = ?", "UPDATE imported_files SET session_id = NULL "
                                                                          "WHERE session_id = ?",
                                "DELETE FROM sessions WHERE id = ?"}) {
            auto s = db_.prepare(sql);
            s.bind(1, *replacing);
            s.run();
        }
    }
    const std::int64_t id = beginSession(session);
    for (QsoRecord& q : qsos) {
        q.sessionId = id;
        addQso(q);
    }
    // A file replaced by a more complete one stays known, so a later import
    // does not take it again.
    auto keys = db_.prepare("INSERT OR REPLACE INTO imported_files (file_key, path, session_id) VALUES (?,?,?)");
    for (const std::string& key : fileKeys) {
        keys.reset();
        keys.bind(1, key).bind(2, session.importedFrom).bind(3, id);
        keys.run();
    }
    // Reattaches to the new session every key whose session_id is NULL, including those detached
    // from the replaced session above.
    if (replacing) {
        auto s = db_.prepare("UPDATE imported_files SET session_id = ? WHERE session_id IS NULL");
        s.bind(1, id);
        s.run();
    }
    transaction.commit();
    return id;
}

// True once a key has been recorded, even if the session it led to was later replaced.
bool History::hasImported(const std::string& fileKey)
{
    auto s = db_.prepare("SELECT 1 FROM imported_files WHERE file_key = ?");
    s.bind(1, fileKey);
    return s.step();
}

// Rounds the start down to its minute (the 1e-6 keeps a time exactly on a minute from falling to
// the one before) and looks for a session of the contest starting within that minute, taking the
// lowest id. A start at 10:23:40 matches any start from 10:23:00 up to just before 10:24:00.
std::optional<History::Recorded> History::sessionStartedAt(const std::string& contest, DateTime started)
{
    // The logs give the start to the minute.
    const double minute = 1.0 / 1440.0;
    const double first = std::floor(started / minute + 1e-6) * minute;
    auto s = db_.prepare("SELECT s.id, s.imported_from, s.ended IS NOT NULL, "
                         "(SELECT COUNT(*) FROM qsos q WHERE q.session_id = s.id) "
                         "FROM sessions s WHERE contest = ? AND started >= ? AND started < ? ORDER BY s.id");
    s.bind(1, contest).bind(2, first - 1e-9).bind(3, first + minute - 1e-9);
    if (!s.step())
        return std::nullopt;
    return Recorded{s.integer(0), s.text(1), s.integer(2) != 0, s.integer(3)};
}

std::vector<SessionRecord> History::sessions(const HistoryFilter& filter)
{
    const FilterClause where = filterClause(filter, "started", "contest");
    auto s = db_.prepare(std::string("SELECT ") + sessionColumns + " FROM sessions" + where.sql +
                         " ORDER BY started, id");
    where.bind(s, filter);
    std::vector<SessionRecord> out;
    while (s.step())
        out.push_back(readSession(s));
    return out;
}

std::vector<QsoRecord> History::qsos(const HistoryFilter& filter)
{
    const FilterClause where = filterClause(filter, "q.logged", "s.contest");
    std::string columns;
    // Adds "q." after each ", " so every column but the first is read from qsos; the first gets
    // its prefix in the SELECT. Names such as call_requests also exist in sessions and would be
    // ambiguous in the join.
    for (char c : std::string(qsoColumns)) {
        columns += c;
        if (c == ' ' && !columns.empty() && columns[columns.size() - 2] == ',')
            columns += "q.";
    }
    auto s = db_.prepare("SELECT q." + columns + " FROM qsos q JOIN sessions s ON s.id = q.session_id" + where.sql +
                         " ORDER BY q.logged, q.session_id, q.sequence");
    where.bind(s, filter);
    std::vector<QsoRecord> out;
    while (s.step())
        out.push_back(readQso(s));
    return out;
}

// PASSIVE copies what it can without waiting for readers; with automatic checkpoints off, this is
// the only point where the journal is folded in.
void History::checkpoint()
{
    db_.execute("PRAGMA wal_checkpoint(PASSIVE)");
}

std::int64_t History::qsoCount()
{
    auto s = db_.prepare("SELECT COUNT(*) FROM qsos");
    s.step();
    return s.integer(0);
}

// Lists each contest name once, in sorted order, from the sessions table.
std::vector<std::string> History::contests()
{
    auto s = db_.prepare("SELECT DISTINCT contest FROM sessions ORDER BY contest");
    std::vector<std::string> out;
    while (s.step())
        out.push_back(s.text(0));
    return out;
}

} // namespace zpt
