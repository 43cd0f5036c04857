#pragma once
// Whose allowance a stored document counts toward: its dealership when it names one, else the
// account that wrote it. The store keeps each tenant's stored bytes (StorageEngine::tenantBytes).

#include "velmorant/store/resource_path.h"
#include "velmorant/store/value.h"

#include <optional>
#include <string>

namespace velmorant::store {

std::string dealershipTenant(const std::string& dealershipId);
std::string accountTenant(const std::string& uid);

// The dealership a document belongs to: from its path ("dealerships/{id}/...") or its
// "dealershipId" text field; none otherwise.
std::optional<std::string> dealershipOf(const ResourcePath& path, const Map& fields);

// The tenant of a document: its dealership's; else `writer`'s account when one writes it; else
// `stored` (the tenant of the version it replaces, or none). The server's own bookkeeping
// ("serverDuties/...") belongs to no tenant (an empty text).
std::string tenantOf(const ResourcePath& path, const Map& fields, const std::string& writer, const std::string& stored);

}  // namespace velmorant::store
