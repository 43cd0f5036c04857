/*
 * Creates a service order. newOrderDocument lays out every field of the new document. createOrder
 * takes a fresh id in the service orders collection, writes the document there and returns that
 * id. The order starts open, with a pending approval, empty photo lists, an estimate holding only
 * the currency and one history entry by the advisor. Fields known only later, such as kmOut,
 * diagnosis and the approval's time, start as null. Failures leave through rethrowMapped.
 */
#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "features/orders/data/order_fields.h"
#include "features/orders/data/service_order_repository.h"
#include "features/vehicles/domain/vehicle.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {

using namespace order_fields;

namespace {

// The whole document of a new order (built outside the coroutine: this compiler mishandles
// braced lists inside coroutine frames).
QVariantMap newOrderDocument(const QString& advisorUid, const QString& complaint, const QString& currency, qint64 kmIn,
                             const std::optional<QString>& mechanicUid, const std::optional<QDateTime>& promisedAt,
                             const Vehicle& vehicle) {
    // Only the currency is set; every other part of the estimate keeps OrderEstimate's defaults.
    OrderEstimate estimate;
    estimate.currency = currency;
    // The label joins display name and plate and is then trimmed, so a missing part leaves no
    // stray space; an empty plate gives just the name. promisedAt is stored in UTC.
    return QVariantMap{
        {key("dealershipId"), vehicle.dealershipId},
        {key("vehicleId"), vehicle.id},
        {key("ownerUid"), textOrNull(vehicle.ownerUid)},
        {key("ownerName"), textOrNull(vehicle.ownerName)},
        {key("vehicleLabel"), (vehicle.displayName() + u' ' + vehicle.plate).trimmed()},
        {key("status"), orderStatusValue(OrderStatus::abierta)},
        {key("advisorUid"), advisorUid},
        {key("mechanicUid"), textOrNull(mechanicUid)},
        {key("kmIn"), kmIn},
        {key("kmOut"), nullValue()},
        {key("complaint"), trimmedOrNull(complaint)},
        {key("diagnosis"), nullValue()},
        {key("estimate"), estimate.toMap()},
        {key("approval"), QVariantMap{{key("status"), approvalStatusValue(ApprovalStatus::pending)},
                                      {key("at"), nullValue()},
                                      {key("byUid"), nullValue()}}},
        {key("photosBefore"), QVariantList()},
        {key("photosAfter"), QVariantList()},
        {key("statusHistory"), QVariantList{orderHistoryEntry(OrderStatus::abierta, advisorUid)}},
        {key("promisedAt"), promisedAt ? QVariant(promisedAt->toUTC()) : nullValue()},
        {key("createdBy"), advisorUid},
        {key("createdAt"), serverTime()},
        {key("updatedAt"), serverTime()},
    };
}

}  // namespace

Task<QString> ServiceOrderRepository::createOrder(QString advisorUid, QString complaint, QString currency, qint64 kmIn,
                                                  std::optional<QString> mechanicUid,
                                                  std::optional<QDateTime> promisedAt, Vehicle vehicle) const {
    auto store = store_;
    try {
        // doc() with no id makes a new reference whose id is known before the write, and that id
        // is what the caller gets back.
        const cloud::DocumentReference document = FirestoreRefs::serviceOrdersRef(*store).doc();
        QVariantMap data = newOrderDocument(advisorUid, complaint, currency, kmIn, mechanicUid, promisedAt, vehicle);
        co_await document.set(std::move(data));
        co_return document.id();
    } catch (...) {
        rethrowMapped();
    }
}

}  // namespace velmorant
