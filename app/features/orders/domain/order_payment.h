#pragma once
#include "core/utils/number.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <velmorant/records/service_order.h>

namespace velmorant {

using records::PaymentMethod;
QString paymentMethodValue(PaymentMethod method);
PaymentMethod paymentMethodFromValue(const std::optional<QString>& word);  // fallback `otro`

// Money received for an order (a document of its "payments"); a negative amount is a refund.
struct OrderPayment {
    QString id;
    Number amount;
    QString currency = QStringLiteral("USD");
    PaymentMethod method = PaymentMethod::otro;
    std::optional<QString> receivedBy;
    std::optional<QString> note;
    std::optional<QDateTime> createdAt;

    static OrderPayment fromDoc(const QString& id, const std::optional<QVariantMap>& data);
    QString toString() const;
    bool operator==(const OrderPayment&) const = default;
};

size_t qHash(const OrderPayment& payment, size_t seed = 0);

}  // namespace velmorant
