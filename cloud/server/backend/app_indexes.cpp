#include "backend/app_indexes.h"

#include "cloud_server.h"

namespace velmorant::server {

using store::IndexOrder;

std::vector<store::IndexDefinition> appIndexes() {
    // One line per query shape: the equality fields, then the order-by fields (docs/indexes.md).
    return {
        // A user's conversations, newest first.
        {"chats", {{"participantUids", IndexOrder::arrayContains}, {"updatedAt", IndexOrder::descending}}},
        // A vehicle's open orders at its dealership, which an owner linked to it takes over.
        {"serviceOrders", {{"dealershipId"}, {"status"}, {"vehicleId"}}},
    };
}

void installAppIndexes(CloudServer& server) { server.declareIndexes(appIndexes()); }

}  // namespace velmorant::server
