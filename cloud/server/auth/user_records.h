#pragma once
// The user documents ("users/{uid}") as far as authentication touches them. The document store
// implements this; SqliteUserRecords serves until it does.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace velmorant::server {

class SqliteDatabase;

class UserRecords {
public:
    virtual ~UserRecords() = default;
    // Called inside the step that changes the user's custom claims: raises "claimsVersion" in the
    // user document (creating it when missing) and returns the new version. A failure aborts the step.
    virtual std::int64_t raiseClaimsVersion(const std::string& uid, const nlohmann::json& claims) = 0;
    // The user document's fields; an empty object when there is none.
    virtual nlohmann::json userDocument(const std::string& uid) = 0;
};

// Keeps the fields in a table of the authentication database.
class SqliteUserRecords final : public UserRecords {
public:
    explicit SqliteUserRecords(SqliteDatabase& db);
    std::int64_t raiseClaimsVersion(const std::string& uid, const nlohmann::json& claims) override;
    nlohmann::json userDocument(const std::string& uid) override;

private:
    SqliteDatabase& db_;
};

}  // namespace velmorant::server
