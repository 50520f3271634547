#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zpt::sql {

// A database call that failed: the text names what was done and SQLite's reason.
class Error : public std::runtime_error {
public:
    Error(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_NOTADB, ...).
    int code() const { return code_; }

private:
    int code_;
};

// Whether an error says the file itself is damaged (not a locked or full disk).
bool isDamage(const Error& error);

struct CloseDatabase {
    void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
};

class Statement;

// One open database connection; closed with the object.
class Database {
public:
    enum class Access { ReadWrite, ReadOnly };
    // Opens (creating when missing) the file; read-only opens only an existing
    // file and never writes to it or beside it. Throws Error.
    explicit Database(const std::string& path, Access access = Access::ReadWrite);

    sqlite3* handle() const { return db_.get(); }
    const std::string& path() const { return path_; }

    // Runs one or more statements that take no parameters and return no rows.
    void execute(const char* sql);
    Statement prepare(std::string_view sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    // How long a write waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds);

    // Throws Error with the connection's message when code is not a success.
    void check(int code, const char* doing) const;

private:
    std::unique_ptr<sqlite3, CloseDatabase> db_;
    std::string path_;
};

// A prepared statement: bind by 1-based index, step, read columns by 0-based index.
class Statement {
public:
    Statement(Database& db, std::string_view sql);

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bindNull(int index);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // True while a row is there to read; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Ready for new bindings and another run.
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    Database* db_;
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement_;
};

// A transaction rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace zpt::sql
