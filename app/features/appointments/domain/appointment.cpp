/*
 * Reads an Appointment from a stored field map, and writes it as text and hashes it. fromDoc reads
 * each field through FieldReader with a default for absence. qHash combines all thirteen fields
 * that operator== compares, so equal appointments hash alike.
 */
#include "features/appointments/domain/appointment.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

Appointment Appointment::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // No data reads as an empty map, so every field falls to its absent value.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("Appointment"));
    Appointment a;
    a.id = id;
    a.dealershipId = read.text(QStringLiteral("dealershipId"));
    a.vehicleId = read.text(QStringLiteral("vehicleId"));
    // A missing or unknown status word reads as solicitada.
    a.status = appointmentStatusFromValue(read.optionalText(QStringLiteral("status")));
    a.requestedStart =
        read.optionalDateTime(QStringLiteral("requestedStart")).value_or(QDateTime::fromMSecsSinceEpoch(0));
    a.confirmedStart = read.optionalDateTime(QStringLiteral("confirmedStart"));
    a.slotKey = read.optionalText(QStringLiteral("slotKey"));
    a.ownerUid = read.optionalText(QStringLiteral("ownerUid"));
    a.ownerName = read.optionalText(QStringLiteral("ownerName"));
    a.vehicleLabel = read.optionalText(QStringLiteral("vehicleLabel"));
    a.notes = read.optionalText(QStringLiteral("notes"));
    a.createdAt = read.optionalDateTime(QStringLiteral("createdAt"));
    a.updatedAt = read.optionalDateTime(QStringLiteral("updatedAt"));
    return a;
}

QString Appointment::toString() const {
    return RecordText("Appointment")
        .field("id", id)
        .field("dealershipId", dealershipId)
        .field("vehicleId", vehicleId)
        .field("status", QStringLiteral("AppointmentStatus.") + appointmentStatusValue(status))
        .field("requestedStart", std::optional(requestedStart))
        .field("confirmedStart", confirmedStart)
        .field("slotKey", slotKey)
        .field("ownerUid", ownerUid)
        .field("ownerName", ownerName)
        .field("vehicleLabel", vehicleLabel)
        .field("notes", notes)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .toString();
}

size_t qHash(const Appointment& a, size_t seed) {
    // Marks an absent optional text. It differs from "", so an absent note and an empty note hash
    // differently.
    const QString none = QStringLiteral("\x01none");
    return qHashMulti(seed, a.id, a.dealershipId, a.vehicleId, int(a.status), a.requestedStart,
                      a.confirmedStart.value_or(QDateTime()), a.slotKey.value_or(none), a.ownerUid.value_or(none),
                      a.ownerName.value_or(none), a.vehicleLabel.value_or(none), a.notes.value_or(none),
                      a.createdAt.value_or(QDateTime()), a.updatedAt.value_or(QDateTime()));
}

}  // namespace velmorant
