#pragma once
#include <velmorant/store/index_definition.h>

#include <vector>

namespace velmorant::server {

class CloudServer;

// The composite indexes of the support queries (the rating check, the staff inbox's two lists).
std::vector<store::IndexDefinition> supportIndexes();

// Customer support: the access rules of "ratings", "faultReports", "assistanceRequests" and
// "loyaltyAccounts", the rating totals and assistance alerts, and the composite indexes of their
// queries.
void installSupportBackend(CloudServer& server);

}  // namespace velmorant::server
