/*
 * Reads and writes the four slot rules by walking records::kSlotRules in step with
 * kSlotConfigMembers, so each stored key and its member come from the same index. Rules that are
 * absent keep their defaults. toString and qHash name the members directly.
 */
#include "features/dealership/domain/slot_config.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"
#include "core/utils/stored_words.h"

#include <QHash>

namespace velmorant {

SlotConfig SlotConfig::fromMap(const std::optional<QVariantMap>& map) {
    SlotConfig config;
    if (!map) return config;
    const FieldReader read(*map, QStringLiteral("SlotConfig"));
    for (std::size_t i = 0; i < records::kSlotRules.size(); ++i) {
        // A pointer-to-member picks the field for index i, so both arrays must list the rules in
        // the same order.
        qint64& value = config.*kSlotConfigMembers[i];
        // The member's current default is passed as the fallback, so a missing key leaves it
        // unchanged.
        value = read.integer(storedWordText(records::kSlotRules[i].field), value);
    }
    return config;
}

QVariantMap SlotConfig::toMap() const {
    QVariantMap map;
    for (std::size_t i = 0; i < records::kSlotRules.size(); ++i)
        map.insert(storedWordText(records::kSlotRules[i].field), this->*kSlotConfigMembers[i]);
    return map;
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
