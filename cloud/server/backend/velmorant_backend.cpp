/*
 * Gathers every area of the app's backend onto one CloudServer: the tenant mapping, the rules for
 * users, files and dealerships, and each area's functions, duties and indexes. Each area gets its
 * own install or add call, with the tenant mapping set before anything else.
 */
#include "backend/velmorant_backend.h"

#include "backend/app_indexes.h"
#include "backend/appointments_backend.h"
#include "backend/chat_backend.h"
#include "backend/dealerships.h"
#include "backend/dealership_tenant.h"
#include "backend/vehicle_backend.h"
#include "backend/order_backend.h"
#include "backend/notification_backend.h"
#include "backend/app_storage_rules.h"
#include "backend/chat_backend.h"
#include "backend/dealerships.h"
#include "backend/support_backend.h"
#include "backend/user_rules.h"

#include "cloud_server.h"

namespace velmorant::server {

void installVelmorantBackend(CloudServer& server) {
    // Each area of the app adds its functions, rules and duties here, one line each.
    server.setTenantOf(dealershipTenants());
    server.accessRules().add(userRules());
    installAppStorageRules(server);
    installDealershipFunctions(server);
    // Dealership rules are added to the server's rule set directly, while the dealership functions
    // and duties are given the whole server.
    addDealershipRules(server.accessRules());
    installDealershipDuties(server);
    installChatBackend(server);
    installAppointmentsBackend(server);
    installVehicleBackend(server);
    installOrderBackend(server);
    installAppIndexes(server);
    installNotificationBackend(server);
    installSupportBackend(server);
}

}  // namespace velmorant::server
