/*
 * Defines the appointment providers and how they feed each other. The repository provider builds
 * the store-backed repository. selectedDayProvider holds the agenda's day. The day, slot, owner,
 * pending and single-appointment providers rebuild whenever a value they watch changes.
 */
#include "features/appointments/data/appointment_providers.h"

#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "features/dealership/data/dealership_providers.h"

namespace velmorant {

// Ref is unused, so the state watches nothing. It stays at the date Clock gave on first read until
// select is called.
QDate SelectedDayController::build(Ref&) { return Clock::now().date(); }

QDate SelectedDayController::select(const QDateTime& value) { return select(value.date()); }

QDate SelectedDayController::select(QDate day) {
    // setState notifies watchers such as dayAppointmentsProvider, which then opens the query for
    // the new day.
    setState(day);
    return day;
}

const Provider<std::shared_ptr<AppointmentRepository>> appointmentRepositoryProvider([](Ref& ref) {
    return std::make_shared<AppointmentRepository>(ref.watch(firestoreProvider));
});

const NotifierProvider<SelectedDayController> selectedDayProvider;

const StreamProvider<QList<Appointment>> dayAppointmentsProvider(
    [](Ref& ref) {
        // Both the dealership id and the day are watched, so a change in either rebuilds the query
        // for the new pair.
        const QString dealershipId = ref.watch(currentDealershipIdProvider);
        const QDate day = ref.watch(selectedDayProvider);
        return ref.watch(appointmentRepositoryProvider)->watchDay(dealershipId, day);
    },
    AutoDispose::yes);

const Provider<QList<Slot>> daySlotsProvider(
    [](Ref& ref) -> QList<Slot> {
        const QDate day = ref.watch(selectedDayProvider);
        const AsyncValue<std::optional<Dealership>> dealership = ref.watch(currentDealershipProvider);
        const AsyncValue<QList<Appointment>> appointments = ref.watch(dayAppointmentsProvider);
        // A loading or failed dealership counts as none, so the slots come out empty rather than
        // being computed from a value that may be stale.
        const std::optional<Dealership>* shown =
            dealership.hasError() || dealership.isLoading() ? nullptr : dealership.valueOrNull();
        if (!shown || !*shown) return {};
        // Loading or failed appointments are passed on as an empty list, so no slot is counted as
        // taken until the list arrives.
        const QList<Appointment>* booked =
            appointments.hasError() || appointments.isLoading() ? nullptr : appointments.valueOrNull();
        return computeDaySlots(day, **shown, countTakenSlots(booked ? *booked : QList<Appointment>()));
    },
    AutoDispose::yes);

const StreamProvider<QList<Appointment>> myAppointmentsProvider(
    [](Ref& ref) -> Stream<QList<Appointment>> {
        const std::optional<QString> uid = ref.watch(currentUidProvider);
        // Without a signed-in user the stream is a single empty list, and the repository is never
        // asked to query.
        if (!uid) return Stream<QList<Appointment>>::just({});
        return ref.watch(appointmentRepositoryProvider)->watchByOwner(*uid);
    },
    AutoDispose::yes);

const StreamProvider<QList<Appointment>> pendingRequestsProvider(
    [](Ref& ref) {
        const QString dealershipId = ref.watch(currentDealershipIdProvider);
        return ref.watch(appointmentRepositoryProvider)->watchPendingRequests(dealershipId);
    },
    AutoDispose::yes);

const Family<StreamProvider<std::optional<Appointment>>, QString> appointmentProvider =
    StreamProvider<std::optional<Appointment>>::family<QString>(
        [](Ref& ref, const QString& id) { return ref.watch(appointmentRepositoryProvider)->watchAppointment(id); },
        AutoDispose::yes);

}  // namespace velmorant
