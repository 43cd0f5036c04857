#pragma once
// Who may read and write vehicles, their mileage logs and owners' link requests. Staff decide by
// their active member document of the vehicle's dealership; owners by the vehicle's "ownerUid",
// which only the server writes. Every key a client writes must be of the kind the app reads, since
// one bad value would fail every list that holds the document.

#include <velmorant/store/access_rules.h>

namespace velmorant::server {

class CloudServer;

// "vehicles/{vehicleId}": read by active staff of its dealership or by its owner (a missing one
// by anyone signed in); queries pinned to a dealership of the caller's or to the caller's uid;
// created by the dealership's admin, asesor or recepcion as the app registers one; updated by
// them in the edit form's keys or "maintenancePlanId" (null or a plan of that dealership), with
// the server's "updatedAt"; never deleted.
store::CollectionRules vehicleRules();

// "vehicles/{vehicleId}/odometerLogs/{logId}": read by the vehicle's staff and owner; created
// only, as {km, recordedBy, source, createdAt}: "staff" logs by its admin, asesor or recepcion,
// "owner" logs by its owner.
store::CollectionRules odometerLogRules();

// "vehicleLinkRequests/{requestId}": created "pending" by an owner for themselves, naming an
// existing dealership and a valid plate, at most the server's linkRequestsPerAccount in its window
// ("resource-exhausted" beyond); read by that owner or the dealership's staff; never changed by
// clients (the server's functions answer them).
store::CollectionRules vehicleLinkRequestRules(CloudServer& server);

// Whether the caller is an active admin, asesor or recepcion of the dealership: the roles that
// create and edit vehicles and answer link requests.
bool isVehicleEditor(store::DocumentReader& reader, const store::Auth& auth, const std::string& dealershipId);

}  // namespace velmorant::server
