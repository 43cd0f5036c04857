/*
 * Holds each tenant's stored bytes against its allowance, and every write against a free-disk
 * floor. Document bytes are asked of the storage engine on each check. File bytes are read once
 * per tenant through fileBytes_ and then grown by fileStored, so checkFile comes before a file is
 * stored and fileStored after. CommitGrowth keeps each commit's net change per tenant key and
 * calls checkGrowth after each write that leaves a document. The free-disk reading is reused until
 * it is freeDiskReadingMicros old.
 */
#include "documents/tenant_usage.h"

#include <velmorant/store/index_entries.h>
#include <velmorant/store/store_error.h>
#include <velmorant/store/tenant.h>

#include <algorithm>
#include <limits>

namespace velmorant::server {

namespace {

// When the sum overflows, the result is the largest int64 rather than a wrapped value, so it stays
// above any allowance.
std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

}  // namespace

TenantUsage::TenantUsage(store::StorageEngine& documents, StoredBytesLimits limits, FreeDisk freeDisk,
                         FileBytes fileBytes)
    : documents_(documents), limits_(limits), freeDisk_(std::move(freeDisk)), fileBytes_(std::move(fileBytes)) {}

std::int64_t TenantUsage::freeDiskBytes() {
    const auto now = std::chrono::steady_clock::now();
    // The first call always reads. Later calls read again once the last reading is at least
    // freeDiskReadingMicros old. A setting of 0 reads on every call.
    if (!freeDiskReading_ || now - freeDiskReadAt_ >= std::chrono::microseconds(limits_.freeDiskReadingMicros)) {
        freeDiskReading_ = freeDisk_();
        freeDiskReadAt_ = now;
    }
    return *freeDiskReading_;
}

std::int64_t TenantUsage::storedBytes(const store::Tenant& tenant) {
    std::int64_t bytes = documents_.tenantBytes(tenant.key);
    // A tenant with no file folder counts its documents only.
    if (!tenant.fileFolder.empty()) bytes = saturatingSum(bytes, fileBytesOf(tenant));
    return bytes;
}

std::int64_t& TenantUsage::fileBytesOf(const store::Tenant& tenant) {
    auto found = fileBytesByTenant_.find(tenant.key);
    // The first sight of a tenant reads its folder once. The count is returned by reference so
    // that fileStored can add to the kept value.
    if (found == fileBytesByTenant_.end())
        found = fileBytesByTenant_.emplace(tenant.key, fileBytes_(tenant.fileFolder)).first;
    return found->second;
}

void TenantUsage::checkGrowth(const std::optional<store::Tenant>& tenant, std::int64_t addedBytes,
                              std::int64_t writtenBytes) {
    // With no tenant, or a write that adds nothing, the allowance is skipped, but the disk floor
    // below still applies.
    if (tenant && addedBytes > 0) {
        const std::int64_t allowance = tenant->isAccount ? limits_.bytesPerAccount : limits_.bytesPerDealership;
        if (saturatingSum(storedBytes(*tenant), addedBytes) > allowance) {
            store::refuseWrite(store::ErrorCode::resourceExhausted,
                               std::string(tenant->isAccount ? "An account with no dealership" : "A dealership") +
                                   " stores at most " + std::to_string(allowance) +
                                   " bytes of documents and files; delete some to store more.");
        }
    }
    // Every write is held to the floor: one that keeps or shrinks its tenant still writes its
    // document to the store's log and pages. For now: space comes back (deletes, an
    // administrator), and the write waits for it.
    if (freeDiskBytes() - std::max({addedBytes, writtenBytes, std::int64_t(0)}) < limits_.minFreeDiskBytes) {
        // The floor check subtracts the largest of addedBytes, writtenBytes and 0. Example:
        // 1,000,000 free bytes, a rewrite with writtenBytes 600 and addedBytes -200 leaves
        // 999,400, which is refused only if it is below minFreeDiskBytes.
        store::refuseForNow("The service keeps " + std::to_string(limits_.minFreeDiskBytes) +
                                " bytes of its disk free and is short of space; the write waits and goes again.",
                            store::kDiskFloorReason, limits_.floorRetryAfterSeconds);
    }
}

void TenantUsage::checkFile(const std::string& storagePath, std::int64_t addedBytes, std::int64_t writtenBytes) {
    checkGrowth(documents_.tenants().ofFile(storagePath), addedBytes, writtenBytes);
}

void TenantUsage::fileStored(const std::string& storagePath, std::int64_t addedBytes) {
    const auto tenant = documents_.tenants().ofFile(storagePath);
    // Paths with no tenant, or tenants with no file folder, keep no file count. This matches
    // storedBytes, which counts files only for tenants with a folder.
    if (!tenant || tenant->fileFolder.empty()) return;
    std::int64_t& bytes = fileBytesOf(*tenant);
    bytes = saturatingSum(bytes, addedBytes);
}

void CommitGrowth::add(const std::optional<store::Document>& before, const std::optional<store::Document>& after) {
    const auto countOf = [&](const store::Document& document, int sign) {
        auto tenant = usage_.tenants().ofDocument(document.path, document.fields, writer_);
        const auto bytes = static_cast<std::int64_t>(store::storedSize(document.path, document.fields));
        // Documents with no tenant pool under the empty key. The old size is subtracted and the
        // new size added, so a rewrite counts only its difference. Example: 300 bytes before and
        // 500 after gives +200 to the tenant, with written = 500.
        added_[tenant ? tenant->key : std::string()] += sign * bytes;
        return std::pair(std::move(tenant), bytes);
    };
    if (before) countOf(*before, -1);
    if (after) {
        const auto [tenant, written] = countOf(*after, 1);
        // The check sees the tenant's running total for the commit so far, so earlier deletes in
        // the same commit offset later growth. A delete has no after and is never checked.
        usage_.checkGrowth(tenant, added_[tenant ? tenant->key : std::string()], written);
    }
}

}  // namespace velmorant::server
