#pragma once
#include <QVariantMap>
#include <array>
#include <optional>
#include <velmorant/records/slot_rules.h>

namespace velmorant {

// Appointment slot rules of a dealership; each starts at the value read when none is stored.
struct SlotConfig {
    qint64 slotMinutes = records::kSlotMinutes.unset;          // length of one bookable slot
    qint64 capacityPerSlot = records::kCapacityPerSlot.unset;  // vehicles that may book the same slot
    qint64 leadTimeHours = records::kLeadTimeHours.unset;      // minimum notice before a slot of the current day
    qint64 maxDaysAhead = records::kMaxDaysAhead.unset;        // how far ahead an appointment may be booked

    static SlotConfig fromMap(const std::optional<QVariantMap>& map);
    QVariantMap toMap() const;
    QString toString() const;
    bool operator==(const SlotConfig&) const = default;
};

size_t qHash(const SlotConfig& config, size_t seed = 0);

// The members of the four rules, in the order of records::kSlotRules (the workshop form's).
inline constexpr std::array<qint64 SlotConfig::*, 4> kSlotConfigMembers = {
    &SlotConfig::slotMinutes, &SlotConfig::capacityPerSlot, &SlotConfig::leadTimeHours, &SlotConfig::maxDaysAhead};

}  // namespace velmorant
