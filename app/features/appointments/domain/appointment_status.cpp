#include "features/appointments/domain/appointment_status.h"

#include <array>

namespace velmorant {
namespace {

constexpr std::array kAll = {AppointmentStatus::solicitada, AppointmentStatus::confirmada, AppointmentStatus::enTaller,
                             AppointmentStatus::lista,      AppointmentStatus::entregada,  AppointmentStatus::cancelada};

}  // namespace

QString appointmentStatusValue(AppointmentStatus status) {
    switch (status) {
    case AppointmentStatus::solicitada: return QStringLiteral("solicitada");
    case AppointmentStatus::confirmada: return QStringLiteral("confirmada");
    case AppointmentStatus::enTaller: return QStringLiteral("en_taller");
    case AppointmentStatus::lista: return QStringLiteral("lista");
    case AppointmentStatus::entregada: return QStringLiteral("entregada");
    case AppointmentStatus::cancelada: return QStringLiteral("cancelada");
    }
    return QStringLiteral("solicitada");
}

AppointmentStatus appointmentStatusFromValue(const std::optional<QString>& word) {
    if (!word) return AppointmentStatus::solicitada;
    for (AppointmentStatus status : kAll) {
        if (appointmentStatusValue(status) == *word) return status;
    }
    return AppointmentStatus::solicitada;
}

QList<AppointmentStatus> appointmentStatusNextOptions(AppointmentStatus status) {
    if (status == AppointmentStatus::entregada || status == AppointmentStatus::cancelada) return {};
    QList<AppointmentStatus> options;
    for (AppointmentStatus other : kAll) {
        if (other != status) options.append(other);
    }
    return options;
}

}  // namespace velmorant
