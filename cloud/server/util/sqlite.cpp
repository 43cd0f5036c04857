/*
 * Wraps the SQLite C API in RAII types: a database that owns one connection, statements prepared
 * on it and finalized when destroyed, and a transaction that begins immediately and rolls back
 * unless committed. Failing calls throw SqliteError with SQLite's message. Statements and
 * transactions keep the connection by pointer or reference, so the database must outlive them.
 */
#include "util/sqlite.h"

#include <sqlite3.h>

namespace velmorant::server {
namespace {

[[noreturn]] void failSqlite(sqlite3* db, std::string_view what) {
    throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // Passing the size means the view need not be NUL-terminated; only the first statement in sql
    // is prepared, and any tail is ignored.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
        failSqlite(db, "prepare");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may end before step runs.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        failSqlite(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t number) {
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK) failSqlite(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) failSqlite(db_, "bind");
    return *this;
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // Any other result, such as a constraint violation or a busy timeout past the wait, throws.
    failSqlite(db_, "step");
}

void SqliteStatement::run() {
    while (step()) {}
}

std::string SqliteStatement::text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    // A NULL column gives no pointer and reads as empty text; optionalText is the way to tell NULL
    // apart.
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string> SqliteStatement::optionalText(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return text(column);
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

SqliteDatabase::SqliteDatabase(const std::string& path) {
    // NOMUTEX leaves the connection without its own locking, so only one thread at a time may use
    // it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // sqlite3_open_v2 can return a handle even when it fails; it is closed here because no
        // destructor runs after a throwing constructor.
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError("open " + path + ": " + message);
    }
    // A locked database is retried for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

void SqliteDatabase::exec(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string error = message ? message : "unknown";
        sqlite3_free(message);
        throw SqliteError("exec: " + error);
    }
}

std::int64_t SqliteDatabase::changes() const { return sqlite3_changes64(db_); }

// IMMEDIATE takes the write lock at BEGIN, so a busy conflict surfaces here rather than at a later
// write inside the transaction.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
    if (!done_) {
        try {
            db_.exec("ROLLBACK");
        } catch (...) {
            // Nothing more can be done: the connection rolls back when it closes.
        }
    }
}

void SqliteTransaction::commit() {
    db_.exec("COMMIT");
    // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still tries
    // ROLLBACK.
    done_ = true;
}

}  // namespace velmorant::server
