#include "features/dealership/domain/slot_config.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

SlotConfig SlotConfig::fromMap(const std::optional<QVariantMap>& map) {
    if (!map) return {};
    const FieldReader read(*map, QStringLiteral("SlotConfig"));
    const SlotConfig defaults;
    return {read.integer("slotMinutes", defaults.slotMinutes), read.integer("capacityPerSlot", defaults.capacityPerSlot),
            read.integer("leadTimeHours", defaults.leadTimeHours), read.integer("maxDaysAhead", defaults.maxDaysAhead)};
}

QVariantMap SlotConfig::toMap() const {
    return {{"slotMinutes", slotMinutes}, {"capacityPerSlot", capacityPerSlot},
            {"leadTimeHours", leadTimeHours}, {"maxDaysAhead", maxDaysAhead}};
}

QString SlotConfig::toString() const {
    return RecordText("SlotConfig")
        .field("slotMinutes", slotMinutes)
        .field("capacityPerSlot", capacityPerSlot)
        .field("leadTimeHours", leadTimeHours)
        .field("maxDaysAhead", maxDaysAhead)
        .toString();
}

size_t qHash(const SlotConfig& c, size_t seed) {
    return qHashMulti(seed, c.slotMinutes, c.capacityPerSlot, c.leadTimeHours, c.maxDaysAhead);
}

}  // namespace velmorant
