#include "backend/velmorant_backend.h"

#include "backend/chat_backend.h"
#include "backend/dealerships.h"
#include "backend/notification_backend.h"

#include "cloud_server.h"

namespace velmorant::server {

void installVelmorantBackend(CloudServer& server) {
    // Each area of the app adds its functions, rules and duties here, one line each.
    installDealershipFunctions(server);
    addDealershipRules(server.accessRules());
    installDealershipDuties(server);
    installChatBackend(server);
    installNotificationBackend(server);
}

}  // namespace velmorant::server
