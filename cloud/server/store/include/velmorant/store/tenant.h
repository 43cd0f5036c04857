#pragma once
// Whose allowance stored bytes count toward and whose turn their duties take. The service's
// backend tells which tenant a document or stored file belongs to (TenantOf, given when the
// store opens); a document it names none for belongs to the account that writes it. The store
// keeps each tenant's stored bytes (StorageEngine::tenantBytes).

#include "velmorant/store/resource_path.h"
#include "velmorant/store/value.h"

#include <functional>
#include <optional>
#include <string>

namespace velmorant::store {

struct Tenant {
    std::string key;         // the name its stored bytes are kept under
    std::string dutyGroup;   // the group its documents' duty entries take turns in
    std::string fileFolder;  // the stored files under this path prefix count toward it; empty: none
    bool isAccount = false;  // an account's own (accountTenant), not one the backend names
};

// The tenant of an account that writes documents no backend tenant owns.
Tenant accountTenant(const std::string& uid);

class TenantOf {
public:
    using OfDocument = std::function<std::optional<Tenant>(const ResourcePath& path, const Map& fields)>;
    using OfFile = std::function<std::optional<Tenant>(const std::string& storagePath)>;

    // No functions: every document belongs to its writing account, no file to any tenant.
    TenantOf() = default;
    TenantOf(OfDocument document, OfFile file) : document_(std::move(document)), file_(std::move(file)) {}

    // The tenant the backend names for a document, if any. The server's own bookkeeping
    // ("serverDuties/...") belongs to none.
    std::optional<Tenant> owner(const ResourcePath& path, const Map& fields) const;
    // The tenant of a document: its owner; else `writer`'s account when one writes it.
    std::optional<Tenant> ofDocument(const ResourcePath& path, const Map& fields, const std::string& writer) const;
    // The key a document's bytes are kept under: ofDocument's, else `stored` (the tenant of the
    // version it replaces, or none: an empty text).
    std::string keyOf(const ResourcePath& path, const Map& fields, const std::string& writer,
                      const std::string& stored) const;
    std::optional<Tenant> ofFile(const std::string& storagePath) const;

private:
    OfDocument document_;
    OfFile file_;
};

}  // namespace velmorant::store
