#pragma once
#include "core/utils/number.h"

#include <QVariantMap>
#include <optional>

namespace velmorant {

// The running estimate of an order: the sum of its line items, in the order's currency.
struct OrderEstimate {
    Number subtotal;
    Number tax;    // the app always writes 0
    Number total;  // the app always writes the subtotal
    QString currency = QStringLiteral("USD");

    // None gives 0, 0, 0 in "USD"; each missing value takes its default.
    static OrderEstimate fromMap(const std::optional<QVariantMap>& map);
    QVariantMap toMap() const;
    QString toString() const;
    bool operator==(const OrderEstimate&) const = default;
};

size_t qHash(const OrderEstimate& estimate, size_t seed = 0);

}  // namespace velmorant
