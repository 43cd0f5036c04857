#pragma once
#include "core/utils/number.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <velmorant/records/service_order.h>

namespace velmorant {

using records::OrderItemKind;
QString orderItemKindValue(OrderItemKind kind);
OrderItemKind orderItemKindFromValue(const std::optional<QString>& word);  // fallback `labor`

// One line of an order's estimate (a document of the order's "items").
struct OrderItem {
    QString id;
    QString description;
    Number quantity = Number(qint64(1));
    Number unitPrice;
    OrderItemKind kind = OrderItemKind::labor;
    std::optional<bool> approved;  // written as null, never set by the app

    // quantity × unitPrice, exact while both are integers.
    Number total() const { return quantity * unitPrice; }

    static OrderItem fromDoc(const QString& id, const std::optional<QVariantMap>& data);
    QString toString() const;
    bool operator==(const OrderItem&) const = default;
};

size_t qHash(const OrderItem& item, size_t seed = 0);

}  // namespace velmorant
