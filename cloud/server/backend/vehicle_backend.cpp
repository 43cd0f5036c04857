/*
 * Wires the vehicle side of the backend into the server: the access rules of vehicles, odometer
 * logs and link requests, the link functions, four duties and the composite indexes their queries
 * use. Each duty is registered with a name, a document pattern, the events it runs on, its handler
 * and a list of field names. The vehicle duties run on vehicle creates and updates and on
 * odometer-log creates, and the plan duty on plan updates and deletes. The plan duty and
 * vehicleLinkRequestRules hold the server by reference, so it must outlive everything installed
 * here.
 */
#include "backend/vehicle_backend.h"

#include "backend/vehicle_duties.h"
#include "backend/vehicle_link_functions.h"
#include "backend/vehicle_rules.h"
#include "cloud_server.h"

namespace velmorant::server {

using store::DutyEvent;
using store::IndexField;
using store::IndexOrder;

void installVehicleBackend(CloudServer& server) {
    server.accessRules().add(vehicleRules());
    server.accessRules().add(odometerLogRules());
    server.accessRules().add(vehicleLinkRequestRules(server));
    installVehicleLinkFunctions(server);

    server.onDocumentWrite("vehicleCount", kVehiclePattern, {DutyEvent::create}, countNewVehicle,
                           std::vector<std::string>{"dealershipId"});
    server.onDocumentWrite("odometerLogApplied", kOdometerLogPattern, {DutyEvent::create}, applyOdometerLog,
                           std::vector<std::string>{"km", "createdAt"});
    server.onDocumentWrite("vehicleNextService", kVehiclePattern, {DutyEvent::create, DutyEvent::update},
                           refreshVehicleNextService,
                           std::vector<std::string>(std::begin(kNextServiceInputs), std::end(kNextServiceInputs)));
    // Wrapped in a lambda because refreshPlanVehicles runs a query through the server's
    // StoreService rather than only the duty's reader; its list of field names is empty.
    server.onDocumentWrite(
        "planVehiclesNextService", kMaintenancePlanPattern, {DutyEvent::update, DutyEvent::remove},
        [&server](const store::DutyContext& context) { return refreshPlanVehicles(server.documents(), context); },
        std::vector<std::string>{});

    // Each index matches a set of equality filters plus an order that the rules or duties query
    // on; a query with other filters or orders finds none of these.
    server.declareIndexes({
        // A dealership's register and an owner's vehicles, most recently written first.
        {"vehicles", {{"dealershipId", IndexOrder::ascending}, {"updatedAt", IndexOrder::descending}}},
        {"vehicles", {{"ownerUid", IndexOrder::ascending}, {"updatedAt", IndexOrder::descending}}},
        // The vehicles of a plan, for its next-service duty.
        {"vehicles", {{"dealershipId", IndexOrder::ascending}, {"maintenancePlanId", IndexOrder::ascending}}},
        // A dealership's pending link requests, newest first, and an owner's pending ones.
        {"vehicleLinkRequests",
         {{"dealershipId", IndexOrder::ascending},
          {"status", IndexOrder::ascending},
          {"createdAt", IndexOrder::descending}}},
        {"vehicleLinkRequests", {{"ownerUid", IndexOrder::ascending}, {"status", IndexOrder::ascending}}},
    });
}

}  // namespace velmorant::server
