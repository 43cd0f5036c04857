#pragma once

namespace velmorant::server {

class CloudServer;

// Alerts: the access rules of "notifications", the indexes of their queries and the alerts of new
// chat messages.
void installNotificationBackend(CloudServer& server);

}  // namespace velmorant::server
