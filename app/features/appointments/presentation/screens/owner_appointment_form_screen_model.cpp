/*
 * Backs the owner's request form. update rebuilds the form from providers: the owner's vehicles,
 * the workshop of the vehicle that formVehicle resolves, the picker range, and the day's slots.
 * The slots are computed here by computeDaySlots from that workshop and the owner's own
 * appointments only. The day and the picked vehicle are kept in the model; pickVehicle and pickDay
 * clear the chosen slot and call requestUpdate so the slots are recomputed. submit spawns
 * submitNow, which requests through the controller and pops the page on success.
 */
#include "features/appointments/presentation/screens/owner_appointment_form_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/controllers/appointment_controller.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/vehicles/data/vehicle_providers.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

OwnerAppointmentFormScreenModel::OwnerAppointmentFormScreenModel(QObject* parent)
    : FeedbackScreenModel(parent), day_(Clock::now().date()) {}

QVariantList OwnerAppointmentFormScreenModel::vehicleChoices() const {
    QVariantList out;
    for (const Vehicle& v : vehicles_) {
        out.append(QVariantMap{
            {QStringLiteral("id"), v.id},
            {QStringLiteral("text"), v.plate + QStringLiteral(" · ") + (v.brand + u' ' + v.model).trimmed()}});
    }
    return out;
}

std::optional<Vehicle> OwnerAppointmentFormScreenModel::formVehicle() const {
    for (const Vehicle& v : vehicles_) {
        // An empty pickedId_ never matches. A picked id that is not in the list falls through to
        // the single-vehicle rule.
        if (!pickedId_.isEmpty() && v.id == pickedId_) return v;
    }
    // With two or more vehicles and no valid pick there is no vehicle, so canSubmit stays false.
    if (vehicles_.size() == 1) return vehicles_.first();
    return std::nullopt;
}

QString OwnerAppointmentFormScreenModel::workshopText() const {
    return dealership_ ? LocalizationScope::instance().texts().appointmentYourWorkshop(dealership_->name) : QString();
}

QString OwnerAppointmentFormScreenModel::dayText() const {
    return Formatters::dateShort(day_, LocalizationScope::instance().localeName());
}

void OwnerAppointmentFormScreenModel::pickVehicle(const QString& vehicleId) {
    guarded([&] {
        if (vehicleId == pickedId_) return;
        pickedId_ = vehicleId;
        choice_.chosen.reset();
        requestUpdate();  // another vehicle may mean another workshop
    });
}

void OwnerAppointmentFormScreenModel::pickDay(QDate day) {
    guarded([&] {
        // Picking the same day again keeps the chosen slot and skips the recomputation.
        if (!day.isValid() || day == day_) return;
        day_ = day;
        choice_.chosen.reset();
        requestUpdate();
    });
}

void OwnerAppointmentFormScreenModel::chooseSlot(const QString& key) {
    guarded([&] {
        if (choice_.choose(key)) emit changed();
    });
}

void OwnerAppointmentFormScreenModel::submit(const QString& notes) {
    guarded([&] {
        const std::optional<Vehicle> vehicle = formVehicle();
        if (!container() || !vehicle || !choice_.chosen) return;
        spawn(submitNow(notes, *choice_.chosen, day_, *vehicle));
    });
}

Task<> OwnerAppointmentFormScreenModel::submitNow(QString notes, Slot slot, QDate day, Vehicle vehicle) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    const std::optional<QString> id = co_await scope->notifier(appointmentControllerProvider)
                                          .request(notes, slot.key, slotStart(day, slot.label), vehicle);
    // Nothing more happens when the model is gone or the request failed; the controller's error
    // reaches the snack bar through listenForErrors.
    if (!guard || !id) co_return;
    showMessage(LocalizationScope::instance().texts().appointmentRequested());
    scope->read(appRouterProvider)->pop();
}

void OwnerAppointmentFormScreenModel::update(Ref& ref) {
    const AsyncValue<QList<Vehicle>> vehicles = ref.watch(myVehiclesProvider);
    const QList<Vehicle>* list = vehicles.hasError() ? nullptr : vehicles.valueOrNull();
    vehicles_ = list ? *list : QList<Vehicle>();

    // The workshop is reset on each update, so a vehicle change or a failed load never keeps the
    // previous workshop's slots.
    dealership_.reset();
    if (const std::optional<Vehicle> vehicle = formVehicle()) {
        const AsyncValue<std::optional<Dealership>> d = ref.watch(dealershipByIdProvider(vehicle->dealershipId));
        // While the workshop is loading or has failed it counts as unknown, which gives no slots
        // and a picker range without a dealership.
        const std::optional<Dealership>* known = d.hasError() || d.isLoading() ? nullptr : d.valueOrNull();
        if (known && *known) dealership_ = **known;
    }
    range_ = dayPickerRange(day_, dealership_);
    const AsyncValue<QList<Appointment>> mine = ref.watch(myAppointmentsProvider);
    const QList<Appointment>* own = mine.hasError() ? nullptr : mine.valueOrNull();
    // Without a workshop there are no slots; a failed load of appointments counts nothing as
    // taken.
    choice_.daySlots = dealership_
                           ? computeDaySlots(day_, *dealership_, countTakenSlots(own ? *own : QList<Appointment>()))
                           : QList<Slot>();
    busy_ = ref.watch(appointmentControllerProvider).isLoading();
    listenForErrors(ref, appointmentControllerProvider);
}

}  // namespace velmorant
