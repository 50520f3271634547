#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/MainState.h"
#include "session/Sqlite.h"

namespace zpt {

// How a session came to its end.
enum class SessionEnding : int { Unfinished = 0, Stopped = 1, RanOut = 2 };
const char* sessionEndingText(SessionEnding ending);

// The caller pool a session drew from, as the import stored it.
struct PoolRanges {
    std::string poolFile;
    std::string sourceFile;
    std::int32_t poolSize = 0;
    std::int32_t pitchLimit = 0;
    std::int32_t minSpeed = 0;
    std::int32_t maxSpeed = 0;
    std::int32_t minVolume = 0;
    std::int32_t maxVolume = 0;
};

struct SessionRecord {
    std::int64_t id = 0;
    std::string contest;
    DateTime started = 0;              // UTC
    std::optional<DateTime> ended;     // UTC; none while running or when the program never got there
    SessionEnding ending = SessionEnding::Unfinished;
    std::int64_t secondsRun = 0;       // pauses left out
    std::uint32_t minutesConfigured = 0;
    bool openEnded = false;
    bool prefillBonus = false;
    PoolRanges pool;
    SessionCounters totals;            // the counters the scoring summary reads
    std::string importedFrom;          // the log file it came from; empty when recorded live
    std::optional<std::int64_t> claimedScore; // a contest defined by a file: its score; none for the built-in ones
};

// The three received fields: call, name (report), number (power).
struct QsoFields {
    std::string call;
    std::string exchange1;
    std::string exchange2;
    bool operator==(const QsoFields&) const = default;
};

struct FillRequests {
    std::int32_t call = 0;
    std::int32_t name = 0;
    std::int32_t number = 0;
    std::int32_t again = 0;
    bool operator==(const FillRequests&) const = default;
};

struct QsoRecord {
    std::int64_t sessionId = 0;
    std::int32_t sequence = 0;         // 0 for the first QSO of its session
    DateTime logged = 0;               // UTC
    QsoFields sent;                    // what the caller sent
    std::int32_t pitch = 0;            // Hz
    std::int32_t speed = 0;            // wpm
    std::int32_t level = 0;            // percent
    QsoFields typed;                   // what the user typed, as judged
    bool callRight = false;
    bool exchange1Right = false;
    bool exchange2Right = false;
    std::int32_t points = 0;
    bool bonus = false;
    FillRequests requests;
    std::optional<std::int64_t> firstSoundToLoggedMs;
    std::optional<QsoFields> revised;  // the row as the user revised it afterwards
    std::int32_t pileupSize = 1;       // callers answering at once

    bool perfect() const { return callRight && exchange1Right && exchange2Right; }
};

// Which part of the history a query covers: a contest (empty for all) and a
// range of UTC date-times, both ends included.
struct HistoryFilter {
    std::string contest;
    std::optional<DateTime> from;
    std::optional<DateTime> to;
};

// The practice history: every session and judged QSO in one SQLite file.
// Each write is its own transaction, so a program killed at any moment loses
// at most the write it was doing.
class History {
public:
    static constexpr int schemaVersion = 4;

    // Opens the file, creating it and its tables when missing and bringing an
    // older schema up to date. Throws sql::Error.
    // A read-only history is only read: nothing is repaired or upgraded.
    explicit History(const std::string& path, sql::Database::Access access = sql::Database::Access::ReadWrite);
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    struct Opened;
    // Opens the file; a damaged file is moved aside (to the same name with
    // ".damaged-N" added) and a new one started, with a message naming both.
    static Opened openOrReplace(const std::string& path);

    // For reading only, when it cannot be written; none when it cannot be read either.
    static std::unique_ptr<History> openReadOnly(const std::string& path);

    const std::string& path() const { return db_.path(); }
    bool readOnly() const { return readOnly_; }
    // Whether the path still names the file this history has open (it was not
    // deleted or replaced since).
    bool stillAtPath() const;

    std::int64_t beginSession(const SessionRecord& session);
    // Writes the end, the duration and the totals of a session.
    void endSession(const SessionRecord& session);
    void addQso(const QsoRecord& qso);
    // The row a revision changed; false when the QSO is not in the history.
    bool reviseQso(std::int64_t sessionId, std::int32_t sequence, const QsoFields& revised);

    // A whole imported session at once, all or nothing, with the keys of every
    // file that holds it. A session given in `replacing` is removed in the same step.
    std::int64_t addImportedSession(SessionRecord session, std::vector<QsoRecord> qsos,
                                    const std::vector<std::string>& fileKeys,
                                    std::optional<std::int64_t> replacing = std::nullopt);
    bool hasImported(const std::string& fileKey);
    // The session of this contest started in the same minute, when there is one.
    struct Recorded {
        std::int64_t id = 0;
        std::string importedFrom;   // empty when recorded live
        bool closed = false;        // it has its end
        std::int64_t qsos = 0;
    };
    std::optional<Recorded> sessionStartedAt(const std::string& contest, DateTime started);
    bool hasSessionStartedAt(const std::string& contest, DateTime started)
    {
        return sessionStartedAt(contest, started).has_value();
    }
    // Sessions a killed program never ended get the time they ran and their
    // totals from their QSOs. Done at each opening; returns how many.
    int repairUnfinishedSessions();

    std::vector<SessionRecord> sessions(const HistoryFilter& filter);
    std::vector<QsoRecord> qsos(const HistoryFilter& filter);
    // Folds the journal into the file; done at opening and at each session's end.
    void checkpoint();
    std::int64_t qsoCount();
    std::vector<std::string> contests();

    sql::Database& database() { return db_; }

private:
    void createOrMigrate();
    void checkSchemaReadable();

    sql::Database db_;
    bool readOnly_ = false;
    std::optional<sql::Statement> insertQso_;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

struct History::Opened {
    std::unique_ptr<History> history;
    std::string message;  // what happened to a damaged file, or why nothing could be opened
};

} // namespace zpt
