#pragma once
// Service orders, their line items and their payments. The only reader and writer of
// "serviceOrders" and its "items" and "payments". Writes fail with the AppException that
// mapFailure makes of the store's failure; live readers pass the store's errors on.

#include "core/state/stream.h"
#include "core/utils/number.h"
#include "core/utils/task.h"
#include "features/orders/domain/order_item.h"
#include "features/orders/domain/order_payment.h"
#include "features/orders/domain/service_order.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

namespace cloud {
class StoreClient;
}
struct Vehicle;

class ServiceOrderRepository {
public:
    // The board's lists and a vehicle's history are capped, newest first.
    static constexpr qint64 kStatusListLimit = 100;
    static constexpr qint64 kVehicleListLimit = 20;

    explicit ServiceOrderRepository(std::shared_ptr<cloud::StoreClient> store);

    // Opens an order for the vehicle, written whole; answers its id.
    Task<QString> createOrder(QString advisorUid, QString complaint, QString currency, qint64 kmIn,
                              std::optional<QString> mechanicUid, std::optional<QDateTime> promisedAt,
                              Vehicle vehicle) const;
    Task<> assignMechanic(std::optional<QString> mechanicUid, QString orderId) const;
    Task<> saveDiagnosis(QString diagnosis, QString orderId) const;
    // Adds (array union) or removes (array removal) one address of the arrival or delivery photos.
    Task<> setOrderPhoto(bool add, bool before, QString orderId, QString photoUrl) const;
    // In a transaction: an order in a final state is never moved (ConflictException).
    Task<> changeStatus(QString actingUid, std::optional<qint64> kmOut, QString orderId, OrderStatus status) const;
    // In a transaction: only while the stored order is quoted with its answer pending; the same
    // user giving the stored answer again succeeds without writing; anything else is a
    // ConflictException.
    Task<> respondToQuote(bool accept, QString orderId, QString answeringUid) const;
    // The item and the order's estimate commit together: the estimate is the exact sum of the items.
    Task<> saveItem(QString description, std::optional<QString> itemId, OrderItemKind kind, QString orderId,
                    Number quantity, Number unitPrice) const;
    Task<> deleteItem(QString itemId, QString orderId) const;
    // A payment (negative: a refund); the server keeps the order's paid total. Never queued: while the
    // service cannot be reached it fails (NetworkException) and nothing is sent later.
    Task<> addPayment(Number amount, QString currency, PaymentMethod method, QString note, QString orderId,
                      QString receivedBy) const;

    Stream<std::optional<ServiceOrder>> watchOrder(const QString& orderId) const;
    Stream<QList<OrderItem>> watchItems(const QString& orderId) const;
    Stream<QList<OrderPayment>> watchPayments(const QString& orderId) const;
    // A dealership's orders in the given states, most recently updated first; no states: one empty list.
    Stream<QList<ServiceOrder>> watchByStatuses(const QString& dealershipId, const QStringList& statuses) const;
    // A vehicle's orders, newest first: the owner's when an owner uid is given, else the dealership's.
    Stream<QList<ServiceOrder>> watchByVehicle(const QString& vehicleId, const std::optional<QString>& dealershipId,
                                               const std::optional<QString>& ownerUid) const;

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

// {"status": the word, "at": the device's time now, "byUid": the acting user}
QVariantMap orderHistoryEntry(OrderStatus status, const QString& byUid);

}  // namespace velmorant
