/*
 * Wraps the SQLite C interface in three types. Database owns one connection and turns failing
 * result codes into Error exceptions that name the file. Statement owns one prepared statement and
 * keeps a pointer to its Database for those error messages, so the Database must outlive every
 * Statement it prepares. Transaction holds a reference to the Database, begins a write transaction
 * when it is made and rolls it back when it is destroyed without a successful commit.
 */
#include "session/Sqlite.h"

#include <sqlite3.h>

#include <cstdio>

namespace zpt::sql {

bool isDamage(const Error& error)
{
    // The constructor turns extended result codes on, and an extended code carries its primary
    // code in its low eight bits. For example, SQLITE_IOERR_READ masks down to SQLITE_IOERR, which
    // is not damage.
    const int primary = error.code() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void CloseDatabase::operator()(sqlite3* db) const
{
    // The unique_ptr calls this only for a non-null handle. The v2 close lets the connection
    // finish closing once any statements still open are finalized.
    sqlite3_close_v2(db);
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

namespace {

// A "file:" name for the path, with its special characters escaped.
std::string fileUri(const std::string& path, const char* query)
{
    // '%', '?', '#' and control characters are written as %XX so that they cannot end the path
    // part of the URI or be read as an escape. For example, "a?b" becomes "file:a%3Fb", and then
    // the query is appended.
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char escaped[4];
            // The buffer holds exactly "%", two hex digits and the terminating NUL.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + query;
}

} // namespace

// A read-write open takes the plain path and creates a missing file. A read-only open goes through
// a URI so that the mode or immutable query can be added.
Database::Database(const std::string& path, Access access) : path_(path)
{
    sqlite3* raw = nullptr;
    int code = SQLITE_OK;
    // A connection is used by one thread only, so SQLite need not lock it at
    // every call (a column read is one call; the statistics make millions).
    constexpr int oneThread = SQLITE_OPEN_NOMUTEX;
    if (access == Access::ReadWrite) {
        code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | oneThread, nullptr);
    } else {
        code = sqlite3_open_v2(fileUri(path, "?mode=ro").c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | oneThread,
                               nullptr);
        // A file in a folder that cannot be written has no shared-memory file
        // beside it to make; it is then read as it stands.
        if (code == SQLITE_OK && sqlite3_exec(raw, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(raw);
            raw = nullptr;
            code = sqlite3_open_v2(fileUri(path, "?immutable=1").c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | oneThread, nullptr);
        }
    }
    // The handle is stored before the check. A failed open that still returned a handle is then
    // closed by db_ when the constructor throws.
    db_.reset(raw);
    if (code != SQLITE_OK) {
        // A failed open usually still returns a handle that carries the message. Without a handle,
        // only the code's generic text is available.
        const std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
        throw Error("The practice history " + path + " could not be opened: " + reason, code);
    }
    // Extended codes are needed for isDamage to have anything to mask.
    sqlite3_extended_result_codes(raw, 1);
    // Another program reading the file (a backup, a viewer) holds it only briefly.
    sqlite3_busy_timeout(raw, 2000);
}

void Database::check(int code, const char* doing) const
{
    // Row and done codes count as success, so the codes from a step can be passed straight
    // through.
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        return;
    throw Error(std::string("The practice history ") + path_ + " could not " + doing + ": " +
                    sqlite3_errmsg(db_.get()),
                code);
}

void Database::execute(const char* sql)
{
    // Any failure here is reported as "could not be written", whatever the SQL was.
    check(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), "be written");
}

Statement Database::prepare(std::string_view sql)
{
    return Statement(*this, sql);
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_.get());
}

void Database::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(db_.get(), milliseconds);
}

int Database::changes() const
{
    return sqlite3_changes(db_.get());
}

Statement::Statement(Database& db, std::string_view sql) : db_(&db)
{
    sqlite3_stmt* raw = nullptr;
    // Passing the length lets a string_view that is not NUL-terminated be used. Because the tail
    // is not asked for, only the first statement in sql is compiled.
    const int code = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    // The handle is stored before the check, so a partly prepared statement is finalized when the
    // constructor throws.
    statement_.reset(raw);
    db.check(code, "be read");
}

Statement& Statement::bind(int index, std::int64_t value)
{
    db_->check(sqlite3_bind_int64(statement_.get(), index, value), "be written");
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    db_->check(sqlite3_bind_double(statement_.get(), index, value), "be written");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text may go away as soon as bind
    // returns.
    db_->check(sqlite3_bind_text(statement_.get(), index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT),
               "be written");
    return *this;
}

Statement& Statement::bindNull(int index)
{
    db_->check(sqlite3_bind_null(statement_.get(), index), "be written");
    return *this;
}

bool Statement::step()
{
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // The statement is reset before throwing, so it can be run again after the error.
    sqlite3_reset(statement_.get());
    db_->check(code, "be read or written");
    return false;
}

void Statement::run()
{
    // Any rows are stepped through and discarded.
    while (step()) {
    }
    // reset also clears the bindings, so every parameter has to be bound again before the next
    // run.
    reset();
}

void Statement::reset()
{
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

bool Statement::isNull(int column) const
{
    // This reads the current row, so it is meaningful only after step has returned true.
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(statement_.get(), column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(statement_.get(), column);
}

std::string Statement::text(int column) const
{
    // SQL NULL gives a null pointer and so an empty string. The length is read after the text so
    // that bytes after an embedded NUL are kept.
    const auto* bytes = sqlite3_column_text(statement_.get(), column);
    if (!bytes)
        return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

Transaction::Transaction(Database& db) : db_(db)
{
    // IMMEDIATE takes the write lock at the start, so any wait for another writer happens here,
    // under the busy timeout, and not part-way through the writes.
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // The result is ignored because a destructor must not throw.
    if (!done_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.execute("COMMIT");
    // done_ is set only after COMMIT succeeds, so a commit that throws is still rolled back by the
    // destructor.
    done_ = true;
}

} // namespace zpt::sql
