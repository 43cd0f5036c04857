#pragma once
#include "core/utils/number.h"
#include "features/orders/domain/order_estimate.h"
#include "features/orders/domain/order_status.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// A vehicle's visit to the workshop, from opening to delivery or cancellation (a document of
// "serviceOrders"). The number, paid total, delivery time and chat id are written by the server.
struct ServiceOrder {
    QString id;
    QString dealershipId;
    QString vehicleId;
    OrderStatus status = OrderStatus::abierta;
    OrderEstimate estimate;
    std::optional<qint64> number;
    std::optional<QString> ownerUid;
    std::optional<QString> ownerName;
    std::optional<QString> vehicleLabel;
    std::optional<QString> advisorUid;
    std::optional<QString> mechanicUid;
    std::optional<QString> complaint;
    std::optional<QString> diagnosis;
    std::optional<qint64> kmIn;
    std::optional<qint64> kmOut;
    std::optional<QString> chatId;
    ApprovalStatus approvalStatus = ApprovalStatus::pending;
    Number paidTotal;
    QStringList photosBefore;
    QStringList photosAfter;
    std::optional<QDateTime> promisedAt;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Reads a document; a value of the wrong kind throws DocumentTypeError, while non-text entries
    // of the photo lists are dropped.
    static ServiceOrder fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    // "#" and the number, or "—" before the server numbered the order.
    QString folio() const;
    // What is still owed: the estimate's total minus what was paid.
    Number balance() const { return estimate.total - paidTotal; }

    QString toString() const;
    bool operator==(const ServiceOrder&) const = default;
};

size_t qHash(const ServiceOrder& order, size_t seed = 0);

}  // namespace velmorant
