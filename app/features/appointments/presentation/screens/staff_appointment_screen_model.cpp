/*
 * Presents one appointment, chosen by `appointmentId`, together with the actions the front desk
 * may take on it. `update()` watches the session, the appointment for the current id, and the
 * controller's loading and error state. Each action starts a coroutine task that calls the
 * appointment controller or the vehicle repository. After every await the task checks its
 * `OwnerGuard` before it touches the model again. Results reach the page through `showMessage`,
 * `errorRaised` or a route push.
 */
#include "features/appointments/presentation/screens/staff_appointment_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_editor.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/controllers/appointment_controller.h"
#include "features/vehicles/data/vehicle_providers.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

StaffAppointmentScreenModel::StaffAppointmentScreenModel(QObject* parent) : FeedbackScreenModel(parent) {}

void StaffAppointmentScreenModel::setAppointmentId(const QString& id) {
    if (id == appointmentId_) return;
    appointmentId_ = id;
    // The update re-watches `appointmentProvider` for the new id.
    requestUpdate();
}

QString StaffAppointmentScreenModel::when() const {
    return appointment_ ? Formatters::dateTime(appointment_->shownStart(), LocalizationScope::instance().localeName())
                        : QString();
}

QString StaffAppointmentScreenModel::vehicleText() const {
    return appointment_ ? appointment_->vehicleLabel.value_or(QStringLiteral("—")) : QString();
}

QString StaffAppointmentScreenModel::customerText() const {
    return appointment_ ? appointment_->ownerName.value_or(activeTexts().appointmentNoCustomer()) : QString();
}

QString StaffAppointmentScreenModel::status() const {
    return appointment_ ? appointmentStatusValue(appointment_->status) : QString();
}

QString StaffAppointmentScreenModel::requestedForText() const {
    // Formats the requested start as a medium date inside the localized "requested for" sentence.
    if (!appointment_) return {};
    return activeTexts().appointmentRequestedFor(
        Formatters::dateMedium(appointment_->requestedStart, LocalizationScope::instance().localeName()));
}

bool StaffAppointmentScreenModel::showChangeStatus() const {
    // The sheet is offered only to the front desk and only while the status has at least one next
    // status.
    return appointment_ && frontDesk_ && !appointmentStatusNextOptions(appointment_->status).isEmpty();
}

QStringList StaffAppointmentScreenModel::statusOptions() const {
    QStringList words;
    if (!appointment_) return words;
    // Keeps the order in which `appointmentStatusNextOptions` gives the statuses.
    for (AppointmentStatus s : appointmentStatusNextOptions(appointment_->status)) words << appointmentStatusValue(s);
    return words;
}

void StaffAppointmentScreenModel::confirm() {
    guarded([&] {
        // The appointment is passed by value, so the task works on the data as shown even if
        // `appointment_` changes during the await.
        if (appointment_ && container()) spawn(confirmNow(*appointment_));
    });
}

void StaffAppointmentScreenModel::changeStatus(const QString& statusWord) {
    guarded([&] {
        if (appointment_ && container()) spawn(changeNow(*appointment_, appointmentStatusFromValue(statusWord)));
    });
}

void StaffAppointmentScreenModel::openOrder() {
    guarded([&] {
        if (appointment_ && container()) spawn(openOrderNow(appointment_->vehicleId));
    });
}

Task<> StaffAppointmentScreenModel::confirmNow(Appointment shown) {
    OwnerGuard guard(this);
    // A request without a slot key is confirmed with an empty key.
    const bool done = co_await container()
                          ->notifier(appointmentControllerProvider)
                          .confirm(shown.id, shown.slotKey.value_or(QString()), shown.requestedStart);
    // The message appears only when the controller reports success and the model still exists.
    if (guard && done) showMessage(activeTexts().appointmentConfirmed());
}

// A request moved on by the sheet is confirmed first in all but name: to confirmada it is the
// confirmation itself; into the workshop it takes its requested start as confirmed start, so it
// never drops out of both the request banner and the day's agenda.
Task<> StaffAppointmentScreenModel::changeNow(Appointment shown, AppointmentStatus status) {
    OwnerGuard guard(this);
    auto& controller = container()->notifier(appointmentControllerProvider);
    bool done = false;
    // Whether it is a request is judged from the copy taken when the action started.
    const bool request = shown.status == AppointmentStatus::solicitada;
    if (request && status == AppointmentStatus::confirmada) {
        done = co_await controller.confirm(shown.id, shown.slotKey.value_or(QString()), shown.requestedStart);
    } else if (request && (status == AppointmentStatus::enTaller || status == AppointmentStatus::lista ||
                           status == AppointmentStatus::entregada)) {
        done = co_await controller.changeStatus(shown.id, status, shown.requestedStart);
    } else {
        // Any other move, such as cancelling a request or moving an already confirmed appointment,
        // changes only the status.
        done = co_await controller.changeStatus(shown.id, status);
    }
    if (guard && done) showMessage(activeTexts().appointmentStatusUpdated());
}

// The vehicle is read from the service, not the cache: a vehicle the service has deleted opens
// the form without one. Offline nothing opens and the page says so.
Task<> StaffAppointmentScreenModel::openOrderNow(QString vehicleId) {
    OwnerGuard guard(this);
    // The container is taken before the await, and after it is used only once the guard has
    // passed.
    ProviderContainer* scope = container();
    const auto repository = scope->read(vehicleRepositoryProvider);
    const Outcome<std::optional<Vehicle>> fetched = co_await outcomeOf(repository->fetchVehicle(vehicleId));
    if (!guard) co_return;
    if (fetched.failure) {
        emit errorRaised(errorText(fetched.failure));
        co_return;
    }
    // Once no failure is reported, the outcome holds a value, which may itself be empty.
    const std::optional<Vehicle>& vehicle = *fetched.value;
    scope->read(appRouterProvider)
        ->push(QStringLiteral("/staff/orders/new"), vehicle ? QVariant::fromValue(*vehicle) : QVariant());
}

void StaffAppointmentScreenModel::update(Ref& ref) {
    frontDesk_ = isStaffEditor(ref.watch(sessionProvider));
    const AsyncValue<std::optional<Appointment>> value = watchContent(ref, appointmentProvider(appointmentId_));
    const std::optional<Appointment>* shown = value.valueOrNull();
    // While the appointment is loading, failing or missing, `appointment_` is empty, so `exists`
    // is false and the other texts are empty.
    appointment_ = shown ? *shown : std::nullopt;
    // While the controller is loading, `canConfirm` is false.
    busy_ = ref.watch(appointmentControllerProvider).isLoading();
    listenForErrors(ref, appointmentControllerProvider);
}

}  // namespace velmorant
