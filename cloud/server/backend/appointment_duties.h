#pragma once
// What the service does on its own about appointments: alerts when one is requested, booked,
// confirmed, moved or cancelled, and the two reminders before a confirmed start.

#include <velmorant/store/scheduled_jobs.h>
#include <velmorant/store/duties.h>

namespace velmorant::server {

inline constexpr const char* kAppointmentPattern = "appointments/{appointmentId}";
inline constexpr std::int64_t kReminderIntervalMicros = 60'000'000;

// A request alerts the dealership's front desk (admin, asesor, recepcion); a booking, a
// confirmation or a status change by the staff alerts the owner; the owner's cancellation alerts
// the front desk (in batches; `engine` lists the members). Other writes (the reminder flags) alert
// nobody.
store::CommitRequest appointmentAlerts(const store::DutyContext& context, store::StorageEngine& engine);

// Confirmed appointments with a future start: "h2" once from start − 2 h (setting both flags, so
// a late booking gets one reminder), else "h24" once from start − 24 h. A flag is set with its
// alert, also when no alert is written (no owner, or the owner turned appointment alerts off).
store::CommitRequest appointmentReminders(const store::JobContext& context);

}  // namespace velmorant::server
