#pragma once
// What each tenant (one the store's TenantOf names, or an account's own: store/tenant.h) stores,
// its documents and its files, against its allowance and the free space the data folder's disk keeps.

#include <velmorant/store/document.h>
#include <velmorant/store/storage_engine.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace velmorant::server {

// The service's settings (ServerConfig's storedBytesPerDealership, storedBytesPerAccount,
// minFreeDiskBytes, freeDiskReadingMicros, diskFloorRetryAfterSeconds, where each is explained).
struct StoredBytesLimits {
    std::int64_t bytesPerDealership = 0;
    std::int64_t bytesPerAccount = 0;  // an account with no dealership
    std::int64_t minFreeDiskBytes = 0;
    std::int64_t freeDiskReadingMicros = 0;  // how long one reading of the free disk space serves
    int floorRetryAfterSeconds = 1;          // the wait a write refused at the floor is told
};

// On the I/O thread. Documents' bytes come from the store, which keeps them with every commit;
// files' bytes are read once per tenant from the stored files, then told of each stored file.
class TenantUsage {
public:
    using FreeDisk = std::function<std::int64_t()>;
    // The bytes of the stored files under a path prefix (a tenant's fileFolder).
    using FileBytes = std::function<std::int64_t(const std::string& prefix)>;

    TenantUsage(store::StorageEngine& documents, StoredBytesLimits limits, FreeDisk freeDisk, FileBytes fileBytes);

    // Throws resource-exhausted, naming the limit, when `addedBytes` more (> 0) would take the
    // tenant past its allowance (final), or when the write would take the disk below its floor (for
    // now: DISK_FLOOR, with Retry-After): a write of `writtenBytes` (a rewrite that keeps or shrinks
    // its tenant too) is held to it whatever it adds. No tenant has no allowance. A tenant the
    // backend names is held to bytesPerDealership, an account's own to bytesPerAccount.
    void checkGrowth(const std::optional<store::Tenant>& tenant, std::int64_t addedBytes,
                     std::int64_t writtenBytes = 0);
    // Documents and files together.
    std::int64_t storedBytes(const store::Tenant& tenant);

    // A stored file counts toward the tenant the store's TenantOf names for its path. Call
    // checkFile before storing a file of `writtenBytes` (`addedBytes` more than the one it
    // replaces), and fileStored once it is stored.
    void checkFile(const std::string& storagePath, std::int64_t addedBytes, std::int64_t writtenBytes);
    void fileStored(const std::string& storagePath, std::int64_t addedBytes);

    // The free bytes of the data folder's disk, read again when the last reading is older than
    // freeDiskReadingMicros: a commit does not stat the disk each time.
    std::int64_t freeDiskBytes();
    const StoredBytesLimits& limits() const { return limits_; }
    const store::TenantOf& tenants() const { return documents_.tenants(); }

private:
    std::int64_t& fileBytesOf(const store::Tenant& tenant);

    store::StorageEngine& documents_;
    StoredBytesLimits limits_;
    FreeDisk freeDisk_;
    FileBytes fileBytes_;
    std::map<std::string, std::int64_t> fileBytesByTenant_;
    std::optional<std::int64_t> freeDiskReading_;
    std::chrono::steady_clock::time_point freeDiskReadAt_;
};

// What one commit adds to each tenant, told write by write by the commit's check: a write that
// leaves a tenant with more than before the commit is refused past its allowance; every write but
// a delete is refused below the disk's floor. A commit that only deletes always passes.
class CommitGrowth {
public:
    CommitGrowth(TenantUsage& usage, std::string writer) : usage_(usage), writer_(std::move(writer)) {}
    void add(const std::optional<store::Document>& before, const std::optional<store::Document>& after);

private:
    TenantUsage& usage_;
    std::string writer_;
    std::map<std::string, std::int64_t> added_;
};

}  // namespace velmorant::server
