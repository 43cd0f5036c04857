#pragma once
#include "features/appointments/domain/appointment_status.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// One visit of a vehicle to a workshop, read from a document of "appointments". Times are local.
struct Appointment {
    QString id;
    QString dealershipId;
    QString vehicleId;
    AppointmentStatus status = AppointmentStatus::solicitada;
    QDateTime requestedStart = QDateTime::fromMSecsSinceEpoch(0);  // the epoch when never stored
    std::optional<QDateTime> confirmedStart;                       // none while only requested
    std::optional<QString> slotKey;
    std::optional<QString> ownerUid;
    std::optional<QString> ownerName;
    std::optional<QString> vehicleLabel;
    std::optional<QString> notes;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // None as data reads as an empty document. Throws DocumentTypeError for a value of the wrong kind.
    static Appointment fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    // The start shown: the confirmed one, else the requested one.
    QDateTime shownStart() const { return confirmedStart.value_or(requestedStart); }

    QString toString() const;
    bool operator==(const Appointment&) const = default;
};

size_t qHash(const Appointment& appointment, size_t seed = 0);

}  // namespace velmorant
