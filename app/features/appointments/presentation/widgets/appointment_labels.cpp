/*
 * Maps appointment statuses to localized labels and to the colour family of their chips. Calls
 * from QML pass the stored status words, which are first turned into statuses.
 */
#include "features/appointments/presentation/widgets/appointment_labels.h"

#include "core/l10n/localization_scope.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

QString appointmentStatusLabel(const AppLocalizations& texts, AppointmentStatus status) {
    switch (status) {
    case AppointmentStatus::solicitada: return texts.appointmentStatusSolicitada();
    case AppointmentStatus::confirmada: return texts.appointmentStatusConfirmada();
    case AppointmentStatus::enTaller: return texts.appointmentStatusEnTaller();
    case AppointmentStatus::lista: return texts.appointmentStatusLista();
    case AppointmentStatus::entregada: return texts.appointmentStatusEntregada();
    case AppointmentStatus::cancelada: return texts.appointmentStatusCancelada();
    }
    // Reached only for a value outside the named statuses.
    return {};
}

QString AppointmentStatusStyle::label(const QString& statusWord, AppLocalizations* texts) const {
    // A null `texts` falls back to the active language's texts.
    return appointmentStatusLabel(texts ? *texts : LocalizationScope::instance().texts(),
                                  appointmentStatusFromValue(statusWord));
}

QString AppointmentStatusStyle::family(const QString& statusWord) const {
    switch (appointmentStatusFromValue(statusWord)) {
    case AppointmentStatus::solicitada: return QStringLiteral("tertiary");
    case AppointmentStatus::confirmada: return QStringLiteral("primary");
    case AppointmentStatus::enTaller:
    case AppointmentStatus::lista: return QStringLiteral("secondary");
    case AppointmentStatus::entregada:
    case AppointmentStatus::cancelada: return QStringLiteral("surface");
    }
    // An unnamed value is drawn like the finished statuses.
    return QStringLiteral("surface");
}

}  // namespace velmorant
