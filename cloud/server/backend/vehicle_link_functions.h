#pragma once
// The link flow's server functions: "resolveDealershipCode" (an owner finds a dealership by its
// customer code), "acceptVehicleLink" and "rejectVehicleLink" (its staff answer a request).

namespace velmorant::server {

class CloudServer;

void installVehicleLinkFunctions(CloudServer& server);
// Unknown customer codes are counted per account and per address (ServerConfig's
// codeLookupFailuresPer*); past either bound the look-up answers "resource-exhausted".

}  // namespace velmorant::server
