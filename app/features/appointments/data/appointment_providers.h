#pragma once
// The appointments as providers: the staff agenda's day and its slots, the front desk's waiting
// requests, the owner's list and one appointment by id. The live ones end with their queries when
// nobody watches them; the repository and the selected day last for the whole run.

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/appointments/data/appointment_repository.h"
#include "features/appointments/domain/day_slots.h"

#include <QDate>
#include <memory>

namespace velmorant {

// The day the staff agenda and the staff booking form show.
class SelectedDayController final : public Notifier<QDate> {
public:
    QDate build(Ref&) override;
    // Keeps only the calendar date of `value` and gives it back.
    QDate select(const QDateTime& value);
    QDate select(QDate day);
};

extern const Provider<std::shared_ptr<AppointmentRepository>> appointmentRepositoryProvider;
// Starts at today; survives leaving the agenda.
extern const NotifierProvider<SelectedDayController> selectedDayProvider;
// The current dealership's appointments confirmed within the selected day. Fails for every session
// but staff.
extern const StreamProvider<QList<Appointment>> dayAppointmentsProvider;
// The selected day's slots for the current dealership, counting the day's confirmed appointments
// (none while they load); empty without a dealership.
extern const Provider<QList<Slot>> daySlotsProvider;
// The signed-in user's appointments, latest requested start first; one empty list without a user.
extern const StreamProvider<QList<Appointment>> myAppointmentsProvider;
// The current dealership's requests waiting for confirmation, oldest first.
extern const StreamProvider<QList<Appointment>> pendingRequestsProvider;
// One appointment by id; none while it does not exist.
extern const Family<StreamProvider<std::optional<Appointment>>, QString> appointmentProvider;

}  // namespace velmorant
