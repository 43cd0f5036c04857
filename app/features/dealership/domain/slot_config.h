#pragma once
#include <QVariantMap>
#include <optional>

namespace velmorant {

// Appointment slot rules of a dealership.
struct SlotConfig {
    qint64 slotMinutes = 30;      // length of one bookable slot
    qint64 capacityPerSlot = 2;   // vehicles that may book the same slot
    qint64 leadTimeHours = 2;     // minimum notice before a slot of the current day
    qint64 maxDaysAhead = 30;     // how far ahead an appointment may be booked

    static SlotConfig fromMap(const std::optional<QVariantMap>& map);
    QVariantMap toMap() const;
    QString toString() const;
    bool operator==(const SlotConfig&) const = default;
};

size_t qHash(const SlotConfig& config, size_t seed = 0);

}  // namespace velmorant
