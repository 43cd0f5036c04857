#pragma once
// Who may read and write service orders ("serviceOrders") and their "items" and "payments".
// Staff access comes from the caller's active member document of the order's dealership; the
// owner's from the order's stored "ownerUid".

#include "backend/download_address.h"

#include <velmorant/store/access_rules.h>

#include <string>

namespace velmorant::server {

// "serviceOrders/{orderId}": read by the dealership's active staff and the order's owner (anyone
// signed in learns that a missing one is missing); queries pinned to the caller's dealership or to
// "ownerUid" = caller. Created by active admin/asesor/recepcion as a new open order of a vehicle of
// that dealership; updated by active staff without touching who and what it is for, the owner's
// answer or the server's fields, never out of a final state; the owner only answers the pending
// quote. No deletes.
store::CollectionRules serviceOrderRules(const DownloadAddresses& addresses);
// "serviceOrders/{orderId}/items/{itemId}": read by the order's staff and owner, written by its staff.
store::CollectionRules orderItemRules();
// "serviceOrders/{orderId}/payments/{paymentId}": read like items; created by its staff as
// themselves at the server's time; never changed or deleted.
store::CollectionRules orderPaymentRules();

}  // namespace velmorant::server
