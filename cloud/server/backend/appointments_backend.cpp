/*
 * Wires appointments into the server: their access rules, their composite indexes, an alerts duty
 * run when an appointment document is created or updated, and the reminder job run every
 * kReminderIntervalMicros (60 s).
 */
#include "backend/appointments_backend.h"

#include "backend/appointment_duties.h"
#include "backend/appointment_rules.h"
#include "cloud_server.h"
#include "documents/store_service.h"

namespace velmorant::server {

void installAppointmentsBackend(CloudServer& server) {
    server.accessRules().add(appointmentRules());
    server.declareIndexes(appointmentIndexes());
    server.onDocumentWrite(
        "appointmentAlerts", kAppointmentPattern, {store::DutyEvent::create, store::DutyEvent::update},
        [&server](const store::DutyContext& context) {
            // The storage engine is fetched through the captured server at each run and handed on,
            // because appointmentAlerts needs it to list the front-desk members.
            return appointmentAlerts(context, server.documents().store().engine());
        },
        std::vector<std::string>{"status", "statusHistory", "ownerUid", "dealershipId", "vehicleLabel"});
    server.every("appointmentReminders", kReminderIntervalMicros, appointmentReminders);
}

}  // namespace velmorant::server
