/*
 * Wires customer support into the server. It adds the access rules of the four support
 * collections, registers two duties that run after documents are written, and declares the
 * composite indexes their queries need.
 */
#include "backend/support_backend.h"

#include "backend/download_address.h"
#include "backend/support_duties.h"
#include "backend/support_rules.h"
#include "cloud_server.h"
#include "documents/store_service.h"

namespace velmorant::server {

using store::DutyEvent;
using store::IndexDefinition;
using store::IndexOrder;

std::vector<IndexDefinition> supportIndexes() {
    return {
        // Whether an owner rated an order (the order page's banner and the one-rating check).
        IndexDefinition{"ratings", {{"serviceOrderId"}, {"ownerUid"}}},
        // The staff inbox: a dealership's open reports and requests, newest first.
        IndexDefinition{"faultReports", {{"dealershipId"}, {"status"}, {"createdAt", IndexOrder::descending}}},
        IndexDefinition{"assistanceRequests", {{"dealershipId"}, {"status"}, {"createdAt", IndexOrder::descending}}},
    };
}

void installSupportBackend(CloudServer& server) {
    server.accessRules().add(ratingRules());
    server.accessRules().add(faultReportRules(downloadAddressesOf(server)));
    server.accessRules().add(assistanceRequestRules());
    server.accessRules().add(loyaltyAccountRules());

    // Ratings are counted only when created; the field list holds the two fields countRating reads
    // from the rating.
    server.onDocumentWrite("ratingStats", "ratings/{ratingId}", {DutyEvent::create}, countRating,
                           std::vector<std::string>{"score", "serviceOrderId"});
    // Runs on both create and update, because a new request alerts staff and a later state change
    // alerts the owner. The lambda captures the server by reference to reach its storage engine
    // when it runs, so the server must outlive the duty.
    server.onDocumentWrite(
        "assistanceAlerts", "assistanceRequests/{requestId}", {DutyEvent::create, DutyEvent::update},
        [&server](const store::DutyContext& context) {
            return assistanceAlerts(context, server.documents().store().engine());
        },
        std::vector<std::string>{"dealershipId", "vehicleLabel", "ownerName", "status", "vehicleId", "ownerUid"});

    server.declareIndexes(supportIndexes());
}

}  // namespace velmorant::server
