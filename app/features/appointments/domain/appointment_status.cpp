/*
 * Converts appointment statuses to and from their stored words through one StoredWords table, and
 * lists the statuses staff may move an appointment to next.
 */
#include "features/appointments/domain/appointment_status.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

// solicitada is the fallback member for words the table does not know.
constexpr StoredWords kAppointmentStatusText(records::kAppointmentStatusWords, AppointmentStatus::solicitada);

}  // namespace

QString appointmentStatusValue(AppointmentStatus status) { return kAppointmentStatusText.value(status); }

AppointmentStatus appointmentStatusFromValue(const std::optional<QString>& word) {
    return kAppointmentStatusText.fromValue(word);
}

QList<AppointmentStatus> appointmentStatusNextOptions(AppointmentStatus status) {
    // entregada and cancelada are final and get no options. From lista, for example, the options
    // are solicitada, confirmada, en_taller, entregada and cancelada.
    if (status == AppointmentStatus::entregada || status == AppointmentStatus::cancelada) return {};
    QList<AppointmentStatus> options;
    for (AppointmentStatus other : kAppointmentStatusText.members()) {
        if (other != status) options.append(other);
    }
    return options;
}

}  // namespace velmorant
