#pragma once
// A vehicle's next service, as the server keeps it in the vehicle's "nextService": the vehicle's
// mileage and service history under the maintenance plan assigned to it. Every duty that changes
// those (plan choices, mileage readings, deliveries) writes the value these functions give.

#include <velmorant/store/storage_engine.h>
#include <velmorant/store/value.h>

namespace velmorant::server {

// The next service of a vehicle (its fields) under `plan` (the plan's fields; null when the vehicle
// has no plan of its dealership). Null without a plan or without an interval whose "km" or "months"
// is above 0. Otherwise a map:
//   start  = "lastServiceKm" (0 when none) at "lastServiceAt" when that is set, else 0 km at
//            "purchaseDate", else at "createdAt";
//   "dueKm"       = start km + the smallest interval "km" above 0;
//   "dueDate"     = start date + the smallest interval "months" above 0, in UTC calendar months
//                   (the day clamped to the month's last: Jan 31 + 1 month is Feb 28 or 29);
//   "kmRemaining" = "dueKm" - "currentKm", negative when overdue;
//   "label"       = {"es", "en", "pt"} texts of the due mileage and date.
// A value without its inputs, or that would overflow (past year 9999, beyond 64 bits), is null.
store::Value computeNextService(const store::Map& vehicle, const store::Map* plan);

// computeNextService with the plan the vehicle's "maintenancePlanId" names among its dealership's
// plans ("dealerships/{dealershipId}/maintenancePlans/{planId}"), read from `reader`.
store::Value nextServiceOf(store::DocumentReader& reader, const store::Map& vehicle);

}  // namespace velmorant::server
