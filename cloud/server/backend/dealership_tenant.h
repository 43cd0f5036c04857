#pragma once
// Which dealership a document or stored file belongs to: its allowance counts the bytes, and its
// duty entries take turns together. Given to the store when the service opens it.

#include <velmorant/store/tenant.h>

#include <string>

namespace velmorant::server {

// Stored as "dealership:{id}", its duties grouped as "dealerships/{id}", its files under
// "dealerships/{id}/".
store::Tenant dealershipTenant(const std::string& dealershipId);

// A document under "dealerships/{id}/..." or naming a non-empty "dealershipId" text, and a file
// under "dealerships/{id}/...", belong to that dealership; nothing else names one.
store::TenantOf dealershipTenants();

}  // namespace velmorant::server
