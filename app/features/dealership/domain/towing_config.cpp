/*
 * Reads towing settings from an optional map, falling back to the struct's defaults, writes them
 * back with phone as an explicit null when absent, and gives them a text form and a hash.
 */
#include "features/dealership/domain/towing_config.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

TowingConfig TowingConfig::fromMap(const std::optional<QVariantMap>& map) {
    if (!map) return {};
    const FieldReader read(*map, QStringLiteral("TowingConfig"));
    // A default-constructed instance supplies the fallbacks: unavailable, radius 25.
    const TowingConfig d;
    // The phone stays absent when the field is missing; it has no default value.
    return {read.boolean("available", d.available), read.optionalText("phone"), read.integer("radiusKm", d.radiusKm)};
}

QVariantMap TowingConfig::toMap() const {
    return {{"available", available},
            {"phone", phone ? QVariant(*phone) : QVariant::fromValue(nullptr)},
            {"radiusKm", radiusKm}};
}

QString TowingConfig::toString() const {
    return RecordText("TowingConfig")
        .field("available", available)
        .field("phone", phone)
        .field("radiusKm", radiusKm)
        .toString();
}

size_t qHash(const TowingConfig& c, size_t seed) {
    // Adding has_value keeps an absent phone apart from an empty string, since both give the same
    // value_or text.
    return qHashMulti(seed, c.available, c.phone.value_or(QString()), c.phone.has_value(), c.radiusKm);
}

}  // namespace velmorant
