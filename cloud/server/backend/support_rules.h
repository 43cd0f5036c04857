#pragma once
// Who may read and write the customer-support collections. Owners create ratings, fault reports
// and assistance requests of their own orders and vehicles; staff of the dealership read and move
// reports and requests; loyalty accounts are read by their owner and written by the service only.
// Every decision comes from the verified caller and stored documents, never from what the client
// claims.

#include "backend/download_address.h"

#include <velmorant/store/access_rules.h>

namespace velmorant::server {

// "ratings/{ratingId}": created by the owner of a delivered order, once per order and owner (a
// second one is refused), with exactly its keys; read and queried by that owner only (queries
// pinned to "ownerUid" = caller). Never changed or deleted.
store::CollectionRules ratingRules();
// "faultReports/{reportId}": created by the owner of the vehicle with exactly its keys and photos
// stored under the report's own folder; read, queried (pinned by "dealershipId") and moved to
// another state by the dealership's active staff. No deletes.
store::CollectionRules faultReportRules(const DownloadAddresses& addresses);
// "assistanceRequests/{requestId}": as fault reports, with a position instead of photos.
store::CollectionRules assistanceRequestRules();
// "loyaltyAccounts/{ownerUid_dealershipId}": read only by the owner the id names; no queries, no
// client writes.
store::CollectionRules loyaltyAccountRules();

}  // namespace velmorant::server
