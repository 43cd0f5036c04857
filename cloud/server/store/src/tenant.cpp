/*
 * Decides which tenant a document or stored file belongs to, through the document_ and file_
 * callbacks when they are set. For documents the order is fixed: paths under serverDuties belong
 * to no tenant, then the owner callback answers, then the writer's account, and keyOf finally
 * falls back to the key already stored.
 */
#include "velmorant/store/tenant.h"

namespace velmorant::store {

namespace {

// The server's own bookkeeping.
bool isServerOwn(const ResourcePath& path) {
    return !path.segments().empty() && path.segments().front() == "serverDuties";
}

}  // namespace

// For uid "u1" the key is "account:u1" and the second member is "accounts/u1".
Tenant accountTenant(const std::string& uid) { return Tenant{"account:" + uid, "accounts/" + uid, {}, true}; }

std::optional<Tenant> TenantOf::owner(const ResourcePath& path, const Map& fields) const {
    if (!document_ || isServerOwn(path)) return std::nullopt;
    return document_(path, fields);
}

std::optional<Tenant> TenantOf::ofDocument(const ResourcePath& path, const Map& fields,
                                           const std::string& writer) const {
    if (isServerOwn(path)) return std::nullopt;
    if (auto tenant = owner(path, fields)) return tenant;
    if (!writer.empty()) return accountTenant(writer);
    return std::nullopt;
}

std::string TenantOf::keyOf(const ResourcePath& path, const Map& fields, const std::string& writer,
                            const std::string& stored) const {
    // Server bookkeeping gets an empty key even when a key was stored before.
    if (isServerOwn(path)) return {};
    if (auto tenant = ofDocument(path, fields, writer)) return std::move(tenant->key);
    return stored;
}

std::optional<Tenant> TenantOf::ofFile(const std::string& storagePath) const {
    if (!file_) return std::nullopt;
    return file_(storagePath);
}

}  // namespace velmorant::store
