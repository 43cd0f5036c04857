#pragma once
// Dealerships on the service: creating one, staff invitations and joining with a code (server
// functions), and who may read and change a dealership and its members and plans (access rules).

#include <velmorant/store/access_rules.h>

namespace velmorant::server {

class CloudServer;

// "createDealership", "createStaffInvite" and "redeemStaffInvite".
void installDealershipFunctions(CloudServer& server);

// "dealerships/{dealershipId}" and its "members" and "maintenancePlans".
void addDealershipRules(store::AccessRules& rules);

}  // namespace velmorant::server
