#pragma once
// The user documents kept where they belong: "users/{uid}" in the document store, so raising
// "claimsVersion" reaches the app's live listener on its own user document.

#include "auth/user_records.h"

namespace velmorant::server {

class StoreService;

class StoreUserRecords final : public UserRecords {
public:
    explicit StoreUserRecords(StoreService& store) : store_(store) {}
    std::int64_t raiseClaimsVersion(const std::string& uid, const nlohmann::json& claims) override;
    nlohmann::json userDocument(const std::string& uid) override;

private:
    StoreService& store_;
};

}  // namespace velmorant::server
