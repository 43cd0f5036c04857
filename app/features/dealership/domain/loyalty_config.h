#pragma once
#include "core/utils/number.h"

#include <QVariantMap>
#include <optional>

namespace velmorant {

struct LoyaltyConfig {
    Number pointsPerCurrencyUnit = Number(qint64(0));  // kept exactly as stored, integer or real
    qint64 pointsPerService = 0;
    std::optional<qint64> expirationDays;

    bool grantsPoints() const { return pointsPerCurrencyUnit > 0 || pointsPerService > 0; }

    static LoyaltyConfig fromMap(const std::optional<QVariantMap>& map);
    QVariantMap toMap() const;  // a missing expiry is written as an explicit null
    QString toString() const;
    bool operator==(const LoyaltyConfig&) const = default;
};

size_t qHash(const LoyaltyConfig& config, size_t seed = 0);

}  // namespace velmorant
