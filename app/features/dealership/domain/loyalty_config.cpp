/*
 * Converts the loyalty settings between the stored map and the record, and prints and hashes them.
 * An absent map gives zero points and no expiry.
 */
#include "features/dealership/domain/loyalty_config.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

LoyaltyConfig LoyaltyConfig::fromMap(const std::optional<QVariantMap>& map) {
    if (!map) return {};
    const FieldReader read(*map, QStringLiteral("LoyaltyConfig"));
    const LoyaltyConfig d;
    // The first two fields are read with the struct's defaults as fallbacks; the expiry has no
    // fallback.
    return {read.number("pointsPerCurrencyUnit", d.pointsPerCurrencyUnit),
            read.integer("pointsPerService", d.pointsPerService), read.optionalInteger("expirationDays")};
}

QVariantMap LoyaltyConfig::toMap() const {
    return {{"pointsPerCurrencyUnit", pointsPerCurrencyUnit.toVariant()},
            {"pointsPerService", pointsPerService},
            {"expirationDays", expirationDays ? QVariant(*expirationDays) : QVariant::fromValue(nullptr)}};
}

QString LoyaltyConfig::toString() const {
    return RecordText("LoyaltyConfig")
        .field("pointsPerCurrencyUnit", pointsPerCurrencyUnit.toString())
        .field("pointsPerService", pointsPerService)
        .field("expirationDays", expirationDays ? std::optional(QString::number(*expirationDays)) : std::nullopt)
        .toString();
}

size_t qHash(const LoyaltyConfig& c, size_t seed) {
    // Hashing the value alone would treat none and an expiry of 0 alike, so presence is hashed as
    // well. None hashes as (0, false) and zero days as (0, true).
    return qHashMulti(seed, c.pointsPerCurrencyUnit, c.pointsPerService, c.expirationDays.value_or(0),
                      c.expirationDays.has_value());
}

}  // namespace velmorant
