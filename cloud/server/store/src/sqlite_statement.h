#pragma once
#include "velmorant/store/store_error.h"

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorant::store {

// A text, a blob or an integer bound to a statement parameter.
struct SqlBlob {
    std::string bytes;
};
using SqlParameter = std::variant<std::string, SqlBlob, std::int64_t>;

[[noreturn]] inline void failSql(sqlite3* db, std::string_view what) {
    const int code = sqlite3_errcode(db);
    const ErrorCode mapped = (code == SQLITE_BUSY || code == SQLITE_LOCKED) ? ErrorCode::unavailable
                             : code == SQLITE_FULL                          ? ErrorCode::resourceExhausted
                                                                            : ErrorCode::internal;
    fail(mapped, std::string(what) + ": " + sqlite3_errmsg(db));
}

// One prepared statement, finalised on destruction.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, std::string_view sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
            failSql(db, "Preparing a store statement failed");
        }
    }
    ~SqlStatement() { sqlite3_finalize(statement_); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& bind(int index, const SqlParameter& parameter) {
        int rc = SQLITE_OK;
        if (const auto* text = std::get_if<std::string>(&parameter)) {
            rc = sqlite3_bind_text(statement_, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else if (const auto* blob = std::get_if<SqlBlob>(&parameter)) {
            rc = sqlite3_bind_blob(statement_, index, blob->bytes.data(), static_cast<int>(blob->bytes.size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int64(statement_, index, std::get<std::int64_t>(parameter));
        }
        if (rc != SQLITE_OK) failSql(db_, "Binding a store statement failed");
        return *this;
    }
    SqlStatement& bindAll(const std::vector<SqlParameter>& parameters) {
        for (std::size_t i = 0; i < parameters.size(); ++i) bind(static_cast<int>(i) + 1, parameters[i]);
        return *this;
    }

    // True while a row is available; a failure throws `failure` with SQLite's message.
    bool step(std::string_view failure = "A store statement failed") {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        failSql(db_, failure);
    }
    void run(std::string_view failure = "A store statement failed") {
        while (step(failure)) {}
        sqlite3_reset(statement_);
    }
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

    // The column's bytes, valid until the next step or reset.
    std::string_view view(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string_view();
    }
    std::string text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A statement the engine keeps for its life, lent for one use: reset when the use ends, so no
// statement stays mid-result between calls (a statement mid-result holds a read of the file, and
// no checkpoint copies the log past what that read sees).
class StatementUse {
public:
    explicit StatementUse(SqlStatement& statement) : statement_(statement) {}
    ~StatementUse() { statement_.reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    SqlStatement* operator->() const { return &statement_; }
    SqlStatement& operator*() const { return statement_; }

private:
    SqlStatement& statement_;
};

inline void execSql(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) failSql(db, "A store statement failed");
}

}  // namespace velmorant::store
