/*
 * Backs the owner's appointment list. update turns the watched appointments into cards for QML and
 * records whether the owner has any vehicle, which chooses the empty message. request pushes the
 * new-request page. cancel hands the controller's owner cancellation to start, and errors from it
 * come back through listenForErrors.
 */
#include "features/appointments/presentation/screens/owner_appointments_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/controllers/appointment_controller.h"
#include "features/vehicles/data/vehicle_providers.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

OwnerAppointmentsScreenModel::OwnerAppointmentsScreenModel(QObject* parent) : FeedbackScreenModel(parent) {}

QString OwnerAppointmentsScreenModel::emptyMessage() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    return hasVehicles_ ? texts.appointmentRequestOneHint() : texts.appointmentLinkVehicleFirst();
}

void OwnerAppointmentsScreenModel::request() {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->push(QStringLiteral("/owner/appointments/new"));
    });
}

void OwnerAppointmentsScreenModel::cancel(const QString& appointmentId) {
    guarded([&] {
        if (container()) start(container()->notifier(appointmentControllerProvider).cancelAsOwner(appointmentId));
    });
}

void OwnerAppointmentsScreenModel::update(Ref& ref) {
    const AsyncValue<QList<Vehicle>> vehicles = ref.watch(myVehiclesProvider);
    // A vehicle list that is still loading, failed or empty counts as no vehicles, which shows the
    // link-a-vehicle hint.
    hasVehicles_ = vehicles.valueOrNull() && !vehicles.valueOrNull()->isEmpty();
    const AsyncValue<QList<Appointment>> mine = watchContent(ref, myAppointmentsProvider);
    // Cards are rebuilt from scratch on each update, so appointments no longer in the list drop
    // out.
    cards_.clear();
    const QString locale = LocalizationScope::instance().localeName();
    if (const QList<Appointment>* list = mine.valueOrNull()) {
        for (const Appointment& a : *list) {
            // Only requested or confirmed appointments offer the owner a cancel action; every
            // other status shows none.
            const bool cancellable =
                a.status == AppointmentStatus::solicitada || a.status == AppointmentStatus::confirmada;
            cards_.append(QVariantMap{{QStringLiteral("id"), a.id},
                                      {QStringLiteral("when"), Formatters::dateTime(a.shownStart(), locale)},
                                      {QStringLiteral("status"), appointmentStatusValue(a.status)},
                                      {QStringLiteral("vehicle"), a.vehicleLabel.value_or(QStringLiteral("—"))},
                                      {QStringLiteral("notes"), a.notes.value_or(QString())},
                                      {QStringLiteral("canCancel"), cancellable}});
        }
    }
    // A failed cancellation shows the error snack bar here too: the list alone would not say why
    // the appointment kept its status.
    listenForErrors(ref, appointmentControllerProvider);
}

}  // namespace velmorant
