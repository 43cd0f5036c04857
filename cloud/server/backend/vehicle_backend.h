#pragma once

namespace velmorant::server {

class CloudServer;

// Vehicles and owners' link requests: their access rules, the link functions, the duties that keep
// mileage, counts and next services, and the composite indexes of their queries.
void installVehicleBackend(CloudServer& server);

}  // namespace velmorant::server
