#pragma once
#include <QList>
#include <QString>
#include <optional>
#include <velmorant/records/appointment.h>

namespace velmorant {

// The life of an appointment, in declaration order; each member is stored as its word.
using records::AppointmentStatus;

// The stored word: "solicitada", "confirmada", "en_taller", "lista", "entregada", "cancelada".
QString appointmentStatusValue(AppointmentStatus status);
// The member stored as `word`; any other word, and none, give solicitada.
AppointmentStatus appointmentStatusFromValue(const std::optional<QString>& word);
// The statuses staff may move an appointment to: every other member in declaration order, none
// from the final entregada and cancelada.
QList<AppointmentStatus> appointmentStatusNextOptions(AppointmentStatus status);

}  // namespace velmorant
