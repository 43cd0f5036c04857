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
    std::string pattern;  // "dealerships/{dealershipId}/chats/{chatId}/{file}"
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

inline constexpr std::int64_t maxPhotoBytes = 5 << 20;

// The app's photos: JPEG ("image/jpeg" and JPEG bytes) of at most 5 MiB. Order photos belong to the
// dealership's active staff; chat photos also to the chat's participants; fault-report photos are
// uploaded by the reporting user before the report exists, so any signed-in user may add a new one
// (never replace one); staff and the uploader may read them.
StorageRules appStorageRules();

}  // namespace velmorant::server
