#pragma once

namespace velmorant::server {

class CloudServer;

// The rules, capacity, alerts, reminders and indexes of "appointments".
void installAppointmentsBackend(CloudServer& server);

}  // namespace velmorant::server
