#pragma once
// File storage over HTTP:
//   POST /v0/b/default/o?name=PATH[&metadata=JSON]   upload (bearer ID token, rules per path)
//   GET  /v0/b/default/o/PATH                        metadata with the download token (bearer, rules)
//   GET  /v0/b/default/o/PATH?alt=media&token=TOKEN  the bytes (the token alone authorises)
// PATH is percent-encoded in the target ("/" as %2F).

#include "http/http_types.h"
#include "storage/file_storage.h"
#include "storage/storage_rules.h"

#include <functional>

namespace velmorant::server {

class AuthService;
class TenantUsage;

inline constexpr const char* kStoragePathPrefix = "/v0/b/default/o";

// What one account may upload in a day; filled from ServerConfig (uploadsPerAccountPerDay,
// uploadBytesPerAccountPerDay).
struct UploadLimits {
    std::int64_t filesPerAccountPerDay = 0;
    std::int64_t bytesPerAccountPerDay = 0;
};

struct StorageService {
    FileStorage& files;
    const StorageRules& rules;
    AuthService& auth;
    store::DocumentReader& reader;
    std::function<std::int64_t()> nowMicros;
    UploadLimits limits = {};
    // What each dealership stores against its allowance, and the free space of the disk every
    // upload is held to (refused for now below its floor); none: neither.
    TenantUsage* tenantUsage = nullptr;
};

// Decides an upload on its head, before the listener reads its body: the caller, the path's rule
// (without the bytes), the declared length, the allowance and the disk floor. An accepted upload's
// body is streamed to a file; any other request under the prefix is left to handleStorage.
BodyAdmission admitStorageBody(const HttpRequest& head, std::optional<std::uint64_t> declaredLength,
                               StorageService& service);

// Answers a request under the prefix; an upload's bytes are in `request.bodyFile`, and are decided
// again, with the bytes, before they are stored.
HttpResponse handleStorage(const HttpRequest& request, StorageService& service);

// The metadata reply: {name, bucket, contentType, size, timeCreated, updated, downloadTokens, metadata}.
nlohmann::json storedFileJson(const StoredFile& file);

}  // namespace velmorant::server
