/*
 * Stores one JSON document per uid in user_documents as text. raiseClaimsVersion reads a document,
 * bumps its claimsVersion counter and writes the whole document back with an upsert, so the row is
 * created on first use.
 */
#include "auth/user_records.h"

#include "util/sqlite.h"

namespace velmorant::server {

SqliteUserRecords::SqliteUserRecords(SqliteDatabase& db) : db_(db) {
    db_.exec("CREATE TABLE IF NOT EXISTS user_documents (uid TEXT PRIMARY KEY, fields TEXT NOT NULL)");
}

nlohmann::json SqliteUserRecords::userDocument(const std::string& uid) {
    SqliteStatement select = db_.prepare("SELECT fields FROM user_documents WHERE uid = ?1");
    select.bind(1, uid);
    // A missing row, and text that does not parse to an object, both read as an empty object.
    if (!select.step()) return nlohmann::json::object();
    nlohmann::json fields = nlohmann::json::parse(select.text(0), nullptr, false);
    return fields.is_object() ? fields : nlohmann::json::object();
}

std::int64_t SqliteUserRecords::raiseClaimsVersion(const std::string& uid, const nlohmann::json&) {
    nlohmann::json fields = userDocument(uid);
    const auto current = fields.find("claimsVersion");
    // A numeric claimsVersion is read as a double and truncated. An absent or non-numeric one
    // counts as 0, so the first raise yields 1 and 3 becomes 4.
    const std::int64_t version =
        (current != fields.end() && current->is_number() ? static_cast<std::int64_t>(current->get<double>()) : 0) + 1;
    fields["claimsVersion"] = version;
    db_.prepare(
           "INSERT INTO user_documents (uid, fields) VALUES (?1, ?2) "
           "ON CONFLICT(uid) DO UPDATE SET fields = excluded.fields")
        .bind(1, uid)
        .bind(2, fields.dump())
        .run();
    return version;
}

}  // namespace velmorant::server
