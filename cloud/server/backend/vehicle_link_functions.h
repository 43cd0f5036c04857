#pragma once
// The link flow's server functions: "resolveDealershipCode" (an owner finds a dealership by its
// customer code), "acceptVehicleLink" and "rejectVehicleLink" (its staff answer a request).

namespace velmorant::server {

class CloudServer;

void installVehicleLinkFunctions(CloudServer& server);

// How many unknown customer codes one caller may try in kCodeLookupWindowSeconds.
inline constexpr int kCodeLookupFailures = 10;
inline constexpr long long kCodeLookupWindowSeconds = 15 * 60;

}  // namespace velmorant::server
