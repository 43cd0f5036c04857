#pragma once
#include "storage/file_storage.h"

#include "velmorant/store/access_rules.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::server {

// One read or upload of a file, as the rules see it.
struct StorageAccess {
    const store::Auth& auth;
    const store::PathParameters& parameters;
    const std::string& path;
    const std::optional<StoredFile>& existing;
    // For an upload: what would be stored. None for a read.
    const std::string* contentType;
    const std::string* bytes;
    store::DocumentReader& reader;
};

struct StorageRule {
    std::string pattern;  // "reports/{reportId}/{file}"
    std::function<bool(const StorageAccess&)> read;
    std::function<bool(const StorageAccess&)> write;
};

// Deny by default: a path no pattern names, or a decision missing, refuses. Downloads by address
// are not decided here: the file's download token authorises them.
class StorageRules {
public:
    void add(StorageRule rule);
    bool allowRead(const StorageAccess& access) const;
    bool allowWrite(const StorageAccess& access) const;

private:
    bool decide(const StorageAccess& access, bool write) const;
    std::vector<std::pair<std::vector<std::string>, StorageRule>> rules_;
};

}  // namespace velmorant::server
