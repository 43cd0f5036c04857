#pragma once
// What the service does after customer-support documents change: keeps each dealership's rating
// totals and raises the assistance alerts.

#include <velmorant/store/duties.h>

namespace velmorant::server {

// A new rating: "ratingStats" of the rated order's dealership (taken from the stored order, not
// from the rating) gains 1 in "count" and the score in "sum".
store::CommitRequest countRating(const store::DutyContext& context);
// A new assistance request alerts the dealership's active admin, asesor, recepcion and grua
// members ("/staff/support"), in batches; a changed state alerts the owner (their vehicle's page),
// naming it. `engine` lists the members.
store::CommitRequest assistanceAlerts(const store::DutyContext& context, store::StorageEngine& engine);

}  // namespace velmorant::server
