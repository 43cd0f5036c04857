/*
 * Maps documents and stored files to the dealership tenant they belong to, so the store can group
 * each dealership's usage and duties. A document is placed first by its path and then by its
 * "dealershipId" text. A file is placed only by its path prefix. dealershipTenants bundles both
 * lookups into the store's TenantOf.
 */
#include "backend/dealership_tenant.h"

#include <optional>

namespace velmorant::server {

namespace {

const std::string dealershipsFolder = "dealerships";

std::optional<store::Tenant> ofDocument(const store::ResourcePath& path, const store::Map& fields) {
    const auto& segments = path.segments();
    // The path wins over the field: "dealerships/d1/members/u1" is tenant d1 even if its
    // "dealershipId" names another dealership.
    if (segments.size() >= 2 && segments[0] == dealershipsFolder) return dealershipTenant(segments[1]);
    const auto field = fields.find("dealershipId");
    if (field != fields.end() && field->second.kind() == store::Value::Kind::string &&
        !field->second.asString().empty())
        return dealershipTenant(field->second.asString());
    return std::nullopt;
}

std::optional<store::Tenant> ofFile(const std::string& storagePath) {
    const std::string folder = dealershipsFolder + "/";
    // rfind at position 0 is a prefix test, so "x/dealerships/d1/f" does not match.
    if (storagePath.rfind(folder, 0) != 0) return std::nullopt;
    const auto end = storagePath.find('/', folder.size());
    // The id must be non-empty and followed by another '/': "dealerships/d1/chats/p.jpg" gives d1,
    // while "dealerships/d1" and "dealerships//f" give none.
    if (end == std::string::npos || end == folder.size()) return std::nullopt;
    return dealershipTenant(storagePath.substr(folder.size(), end - folder.size()));
}

}  // namespace

store::Tenant dealershipTenant(const std::string& dealershipId) {
    // The key, group and file prefix all come from the same id, so a file under the prefix and a
    // document naming the id share one tenant.
    return store::Tenant{"dealership:" + dealershipId, dealershipsFolder + "/" + dealershipId,
                         dealershipsFolder + "/" + dealershipId + "/", false};
}

store::TenantOf dealershipTenants() { return store::TenantOf(ofDocument, ofFile); }

}  // namespace velmorant::server
