/*
 * Converts an order's estimate between the stored map and the struct, and gives it debug text and
 * a hash. fromMap fills a default-built estimate, so an absent map returns it untouched. toMap
 * writes the same four keys that fromMap reads, so a round trip keeps every field.
 */
#include "features/orders/domain/order_estimate.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

OrderEstimate OrderEstimate::fromMap(const std::optional<QVariantMap>& map) {
    OrderEstimate estimate;
    if (!map) return estimate;
    const FieldReader read(*map, QStringLiteral("OrderEstimate"));
    estimate.subtotal = read.number(QStringLiteral("subtotal"));
    estimate.tax = read.number(QStringLiteral("tax"));
    estimate.total = read.number(QStringLiteral("total"));
    estimate.currency = read.text(QStringLiteral("currency"), QStringLiteral("USD"));
    return estimate;
}

QVariantMap OrderEstimate::toMap() const {
    return {{QStringLiteral("subtotal"), subtotal.toVariant()},
            {QStringLiteral("tax"), tax.toVariant()},
            {QStringLiteral("total"), total.toVariant()},
            {QStringLiteral("currency"), currency}};
}

QString OrderEstimate::toString() const {
    return RecordText("OrderEstimate")
        .field("subtotal", subtotal)
        .field("tax", tax)
        .field("total", total)
        .field("currency", currency)
        .toString();
}

// Hashes the same four fields that operator== compares, so equal estimates hash alike.
size_t qHash(const OrderEstimate& e, size_t seed) { return qHashMulti(seed, e.subtotal, e.tax, e.total, e.currency); }

}  // namespace velmorant
