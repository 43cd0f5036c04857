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
    // For an upload: its content type, and its length (declared, or as received) unless a chunked
    // body is still to come. None for a read.
    const std::string* contentType;
    std::optional<std::int64_t> size;
    store::DocumentReader& reader;
};

// An upload's bytes, once they have arrived: their length and the first kUploadHeadBytes of them.
inline constexpr std::size_t kUploadHeadBytes = 64;
struct UploadedBytes {
    std::int64_t size = 0;
    std::string head;
};

struct StorageRule {
    std::string pattern;  // "reports/{reportId}/{file}"
    std::function<bool(const StorageAccess&)> read;
    // Decided on the request's head, before its body is read: a refusal never reads the bytes.
    std::function<bool(const StorageAccess&)> write;
    // Decided once the bytes have arrived (a file type's marker); none: any bytes.
    std::function<bool(const StorageAccess&, const UploadedBytes&)> writeBytes = {};
};

// Deny by default: a path no pattern names, or a decision missing, refuses. Downloads by address
// are not decided here: the file's download token authorises them.
class StorageRules {
public:
    void add(StorageRule rule);
    bool allowRead(const StorageAccess& access) const;
    // On the head alone without `bytes`; with them, also on the bytes.
    bool allowWrite(const StorageAccess& access, const UploadedBytes* bytes = nullptr) const;

private:
    bool decide(const StorageAccess& access, bool write, const UploadedBytes* bytes) const;
    std::vector<std::pair<std::vector<std::string>, StorageRule>> rules_;
};

}  // namespace velmorant::server
