/*
 * Backs the staff booking form. update reads the selected day, the current dealership, the day's
 * slots and the controller's loading state from providers. The Q_INVOKABLE actions change the
 * vehicle, the day or the slot. Because the day lives in selectedDayProvider, pickDay only selects
 * it there, and update clears the chosen slot when the new day arrives. submit spawns submitNow,
 * which books through the controller and, on success, shows a message and replaces the route with
 * the new appointment.
 */
#include "features/appointments/presentation/screens/appointment_form_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/controllers/appointment_controller.h"
#include "features/dealership/data/dealership_providers.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

AppointmentFormScreenModel::AppointmentFormScreenModel(QObject* parent) : FeedbackScreenModel(parent) {}

void AppointmentFormScreenModel::setVehicle(const QVariant& vehicle) {
    vehicle_.setFixed(vehicle);
    emit changed();
}

QString AppointmentFormScreenModel::dayText() const {
    return day_.isValid() ? Formatters::dateShort(day_, LocalizationScope::instance().localeName()) : QString();
}

void AppointmentFormScreenModel::pickVehicle(const QVariant& vehicle) {
    guarded([&] {
        if (vehicle_.pick(vehicle)) emit changed();
    });
}

void AppointmentFormScreenModel::pickDay(QDate day) {
    guarded([&] {
        // day_ is not set here; update sees the new selection and resets the slot.
        if (container() && day.isValid()) container()->notifier(selectedDayProvider).select(day);
    });
}

void AppointmentFormScreenModel::chooseSlot(const QString& key) {
    guarded([&] {
        if (choice_.choose(key)) emit changed();
    });
}

void AppointmentFormScreenModel::submit(const QString& notes) {
    guarded([&] {
        if (!container() || !vehicle_.hasVehicle() || !choice_.chosen) return;
        // Notes, slot, day and vehicle are passed by value, so later edits of the form do not
        // change a booking already under way.
        spawn(submitNow(notes, *choice_.chosen, day_, *vehicle_.chosen()));
    });
}

Task<> AppointmentFormScreenModel::submitNow(QString notes, Slot slot, QDate day, Vehicle vehicle) {
    OwnerGuard guard(this);
    // scope is read before the await so it can be used after it.
    ProviderContainer* scope = container();
    const std::optional<QString> id = co_await scope->notifier(appointmentControllerProvider)
                                          .create(notes, slot.key, slotStart(day, slot.label), vehicle);
    if (!guard || !id) co_return;  // gone, or the error snack bar says why
    showMessage(LocalizationScope::instance().texts().appointmentBooked());
    scope->read(appRouterProvider)->replace(Routes::staffAppointment(*id));
}

void AppointmentFormScreenModel::update(Ref& ref) {
    const QDate day = ref.watch(selectedDayProvider);
    if (day != day_) {
        day_ = day;
        choice_.chosen.reset();  // a slot belongs to the day it was listed for
    }
    const AsyncValue<std::optional<Dealership>> dealership = ref.watch(currentDealershipProvider);
    // A dealership that failed to load counts as unknown for the picker range.
    const std::optional<Dealership>* known = dealership.hasError() ? nullptr : dealership.valueOrNull();
    range_ = dayPickerRange(day_, known ? *known : std::nullopt);
    choice_.daySlots = ref.watch(daySlotsProvider);
    busy_ = ref.watch(appointmentControllerProvider).isLoading();
    // Controller errors reach the snack bar through this listener.
    listenForErrors(ref, appointmentControllerProvider);
}

}  // namespace velmorant
