#include "documents/tenant_usage.h"

#include <velmorant/store/index_entries.h>
#include <velmorant/store/store_error.h>
#include <velmorant/store/tenant.h>

#include <algorithm>
#include <limits>

namespace velmorant::server {

namespace {

bool isDealership(const std::string& tenant) { return tenant.rfind(store::dealershipTenant({}), 0) == 0; }

// The dealership a storage path ("dealerships/{id}/...") belongs to; none for any other path.
std::optional<std::string> dealershipOfFile(const std::string& storagePath) {
    const std::string folder = "dealerships/";
    if (storagePath.rfind(folder, 0) != 0) return std::nullopt;
    const auto end = storagePath.find('/', folder.size());
    if (end == std::string::npos || end == folder.size()) return std::nullopt;
    return storagePath.substr(folder.size(), end - folder.size());
}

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
    if (!freeDiskReading_ || now - freeDiskReadAt_ >= std::chrono::microseconds(limits_.freeDiskReadingMicros)) {
        freeDiskReading_ = freeDisk_();
        freeDiskReadAt_ = now;
    }
    return *freeDiskReading_;
}

std::int64_t& TenantUsage::fileBytesOf(const std::string& tenant, const std::string& prefix) {
    auto found = fileBytesByTenant_.find(tenant);
    if (found == fileBytesByTenant_.end()) found = fileBytesByTenant_.emplace(tenant, fileBytes_(prefix)).first;
    return found->second;
}

std::int64_t TenantUsage::storedBytes(const std::string& tenant) {
    std::int64_t bytes = documents_.tenantBytes(tenant);
    if (isDealership(tenant)) {
        const std::string id = tenant.substr(store::dealershipTenant({}).size());
        bytes = saturatingSum(bytes, fileBytesOf(tenant, "dealerships/" + id + "/"));
    }
    return bytes;
}

void TenantUsage::checkGrowth(const std::string& tenant, std::int64_t addedBytes, std::int64_t writtenBytes) {
    const bool dealership = isDealership(tenant);
    const std::int64_t allowance = dealership ? limits_.bytesPerDealership : limits_.bytesPerAccount;
    const bool grows = addedBytes > 0 && !tenant.empty();
    if (grows && saturatingSum(storedBytes(tenant), addedBytes) > allowance) {
        store::refuseWrite(store::ErrorCode::resourceExhausted,
                           std::string(dealership ? "A dealership" : "An account with no dealership") +
                               " stores at most " + std::to_string(allowance) +
                               " bytes of documents and files; delete some to store more.");
    }
    // Every write is held to the floor: one that keeps or shrinks its tenant still writes its
    // document to the store's log and pages.
    if (freeDiskBytes() - std::max({addedBytes, writtenBytes, std::int64_t(0)}) < limits_.minFreeDiskBytes) {
        store::refuseWrite(
            store::ErrorCode::resourceExhausted,
            "The service keeps " + std::to_string(limits_.minFreeDiskBytes) +
                " bytes of its disk free and is short of space; writes that store more wait until it has more.");
    }
}

void TenantUsage::checkFile(const std::string& storagePath, std::int64_t addedBytes) {
    const auto dealership = dealershipOfFile(storagePath);
    checkGrowth(dealership ? store::dealershipTenant(*dealership) : std::string(), addedBytes);
}

void TenantUsage::fileStored(const std::string& storagePath, std::int64_t addedBytes) {
    const auto dealership = dealershipOfFile(storagePath);
    if (!dealership) return;
    std::int64_t& bytes = fileBytesOf(store::dealershipTenant(*dealership), "dealerships/" + *dealership + "/");
    bytes = saturatingSum(bytes, addedBytes);
}

void CommitGrowth::add(const std::optional<store::Document>& before, const std::optional<store::Document>& after) {
    const auto countOf = [&](const store::Document& document, int sign) {
        std::string tenant = store::tenantOf(document.path, document.fields, writer_, {});
        const auto bytes = static_cast<std::int64_t>(store::storedSize(document.path, document.fields));
        added_[tenant] += sign * bytes;
        return std::pair(tenant, bytes);
    };
    if (before) countOf(*before, -1);
    if (after) {
        const auto [tenant, written] = countOf(*after, 1);
        usage_.checkGrowth(tenant, added_[tenant], written);
    }
}

}  // namespace velmorant::server
