#pragma once
#include "features/appointments/domain/day_slots.h"
#include "features/dealership/domain/dealership.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <optional>

namespace velmorant {

// What both booking forms share: the day picker's range, the slot chips and the chosen slot.
struct SlotChoice {
    QList<Slot> daySlots;
    std::optional<Slot> chosen;  // belongs to the day it was listed for

    // {key, label, available, text, selected} per slot; `text` reads "label · Full" when unavailable.
    QVariantList chips() const;
    // Chooses the available slot with `key`; false (nothing changes) for an unknown or full one.
    bool choose(const QString& key);
};

// The date picker's range: from today to now plus the slot rules' horizon (30 days without a
// dealership), opening on the day clamped into it.
struct DayPickerRange {
    QDate first;
    QDate last;
    QDate initial;
};
DayPickerRange dayPickerRange(QDate day, const std::optional<Dealership>& dealership);

}  // namespace velmorant
