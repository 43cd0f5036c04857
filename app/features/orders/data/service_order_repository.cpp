/*
 * Reads and writes service orders and their item and payment subcollections through the store
 * client. Writes that depend on the stored order run as transactions. Status changes refuse final
 * orders, quote answers need a quoted order with a pending approval, and payments need the order
 * to exist. Each item change recomputes the order's estimate in the same transaction as the item
 * write. Plain field writes update the order directly with the server's updatedAt. The watch
 * methods decode live snapshots into records, and every write passes failures through
 * rethrowMapped.
 */
#include "features/orders/data/service_order_repository.h"

#include "core/errors/app_exception.h"
#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"
#include "features/orders/data/order_fields.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {
namespace {

using namespace order_fields;

// One record per document, kept in the query's order.
QList<ServiceOrder> ordersOf(const cloud::QuerySnapshot& snapshot) {
    QList<ServiceOrder> orders;
    orders.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents) orders.append(ServiceOrder::fromDoc(document.id, document.data));
    return orders;
}

// The estimate of these item documents: the exact sum of quantity × unit price, starting from the
// integer 0 (missing values read as their defaults; the items' stored "total" is not used).
Number sumOf(const QList<std::pair<QString, QVariantMap>>& items) {
    Number sum(qint64(0));
    // Each item adds quantity × unit price as OrderItem computes it; for example items of 2 × 15
    // and 1 × 7.5 sum to 37.5.
    for (const auto& [id, data] : items) sum += OrderItem::fromDoc(id, data).total();
    return sum;
}

// The currency under "estimate"."currency" of an order document, "USD" when missing.
QString currencyOf(const cloud::DocumentSnapshot& order) {
    const QVariant estimate = order.data.value(key("estimate"));
    // Only a map holding a string currency counts; a missing or non-map estimate, or a non-string
    // currency, all fall back to USD.
    if (estimate.typeId() == QMetaType::QVariantMap) {
        const QVariant currency = estimate.toMap().value(key("currency"));
        if (currency.typeId() == QMetaType::QString) return currency.toString();
    }
    return QStringLiteral("USD");
}

QVariantMap estimateUpdate(const Number& sum, const QString& currency) {
    // The estimate carries no tax: subtotal and total both equal the items' sum, so 37.5 gives
    // subtotal 37.5, tax 0 and total 37.5.
    OrderEstimate estimate;
    estimate.subtotal = sum;
    estimate.tax = Number(qint64(0));
    estimate.total = sum;
    estimate.currency = currency;
    return {{key("estimate"), estimate.toMap()}, {key("updatedAt"), serverTime()}};
}

// The one transaction of every item change: read the order (so a concurrent item change, which also
// writes the order, aborts this one and it runs again), sum the items as they will be after the
// change, and commit the item write with the new estimate.
struct ItemChange {
    // Empty for a new item until saveItem assigns a fresh id; otherwise the id of the stored item.
    QString itemId;
    std::optional<QVariantMap> data;  // none: the item is deleted
    // Makes the transaction create the item document instead of updating it, and lets a new item
    // that is not stored yet join the sum.
    bool isNew = false;
};

// The item write of saveItem: the fields it sets, and for a new item its null approval and
// creation time (its id is made by the caller).
ItemChange itemChange(const QString& description, const std::optional<QString>& itemId, OrderItemKind kind,
                      const Number& quantity, const Number& unitPrice) {
    ItemChange change;
    // Every change writes updatedAt and the product as total; for example quantity 3 at 12.5
    // stores 37.5.
    QVariantMap data{{key("description"), description.trimmed()},        {key("quantity"), quantity.toVariant()},
                     {key("unitPrice"), unitPrice.toVariant()},          {key("kind"), orderItemKindValue(kind)},
                     {key("total"), (quantity * unitPrice).toVariant()}, {key("updatedAt"), serverTime()}};
    // No id means a new item: it starts with approved null and a creation time, and its itemId
    // stays empty here.
    change.isNew = !itemId;
    if (change.isNew) {
        data.insert(key("approved"), nullValue());
        data.insert(key("createdAt"), serverTime());
    } else {
        change.itemId = *itemId;
    }
    change.data = std::move(data);
    return change;
}

Task<> commitItemChange(std::shared_ptr<cloud::StoreClient> store, QString orderId, ItemChange change) {
    const cloud::DocumentReference orderRef = FirestoreRefs::serviceOrdersRef(*store).doc(orderId);
    const cloud::CollectionReference itemsRef = FirestoreRefs::orderItemsRef(*store, orderId);
    // Named, not a temporary inside co_await: this compiler loses a temporary lambda's captures there.
    cloud::StoreClient::TransactionBody body = [orderRef, itemsRef,
                                                change](cloud::Transaction& transaction) -> QCoro::Task<> {
        // A missing order stops the change with NotFoundException before the items are read.
        const cloud::DocumentSnapshot order = co_await transaction.get(orderRef);
        if (!order.exists) throw NotFoundException();
        // Fetches every stored item of the order to rebuild the list that the sum runs over.
        const cloud::QuerySnapshot stored = co_await itemsRef.get();
        QList<std::pair<QString, QVariantMap>> items;
        bool found = false;
        for (const auto& document : stored.documents) {
            // Items other than the changed one enter the sum as stored.
            if (document.id != change.itemId) {
                items.append({document.id, document.data});
                continue;
            }
            found = true;
            // A deletion leaves the item out of the sum. An edit merges its fields over the stored
            // ones, so fields it does not set, such as approved or createdAt, keep their stored
            // values.
            if (!change.data) continue;
            QVariantMap merged = document.data;
            for (auto it = change.data->cbegin(); it != change.data->cend(); ++it) merged.insert(it.key(), it.value());
            items.append({document.id, merged});
        }
        // An item that is not stored is added to the sum when it is new; an edit of a missing item
        // fails with NotFoundException.
        if (change.data && !found) {
            if (!change.isNew) throw NotFoundException();
            items.append({change.itemId, *change.data});
        }
        const cloud::DocumentReference itemRef = itemsRef.doc(change.itemId);
        // Deletion removes the document, a new item is created with set, and an edit uses update
        // on the stored document.
        if (!change.data)
            transaction.remove(itemRef);
        else if (change.isNew)
            transaction.set(itemRef, *change.data);
        else
            transaction.update(itemRef, *change.data);
        // The sum covers the items as they will be after the write. With A at 10 and B at 5,
        // editing B to 8 gives 18, deleting B gives 10, and adding C at 2 gives 17.
        transaction.update(orderRef, estimateUpdate(sumOf(items), currencyOf(order)));
    };
    // The body captured the refs and the change by value, so every run of it starts from the same
    // change with fresh reads.
    co_await store->runTransaction(std::move(body));
}

// One field and the server's time as "updatedAt".
QVariantMap withUpdatedAt(const QString& field, const QVariant& value) {
    return {{field, value}, {key("updatedAt"), serverTime()}};
}

QVariantMap paymentDocument(const Number& amount, const QString& currency, PaymentMethod method, const QString& note,
                            const QString& receivedBy) {
    // A blank note is stored as null; for example "  " becomes null.
    return {{key("amount"), amount.toVariant()},         {key("currency"), currency},
            {key("method"), paymentMethodValue(method)}, {key("receivedBy"), receivedBy},
            {key("note"), trimmedOrNull(note)},          {key("createdAt"), serverTime()}};
}

// A status write: the word, one more history entry (array union), the mileage out when given.
QVariantMap orderStatusUpdate(OrderStatus status, const QString& actingUid, std::optional<qint64> kmOut) {
    // The history entry's time is the device clock in UTC, while updatedAt is the server's time.
    QVariantMap fields{{key("status"), orderStatusValue(status)},
                       {key("statusHistory"), cloud::FieldValue::arrayUnion({orderHistoryEntry(status, actingUid)})},
                       {key("updatedAt"), serverTime()}};
    // kmOut is written only when given, so a status change without mileage keeps the stored value.
    if (kmOut) fields.insert(key("kmOut"), *kmOut);
    return fields;
}

// The customer's answer with the status it implies and its history entry.
QVariantMap answerUpdate(ApprovalStatus answer, OrderStatus status, const QString& answeringUid) {
    QVariantMap approval{{key("status"), approvalStatusValue(answer)},
                         {key("at"), QDateTime::currentDateTimeUtc()},
                         {key("byUid"), answeringUid}};
    // Reuses the status write, so the answer also appends a history entry by the answering user;
    // approval is added on top.
    QVariantMap fields = orderStatusUpdate(status, answeringUid, std::nullopt);
    fields.insert(key("approval"), approval);
    return fields;
}

}  // namespace

// Outside the anonymous namespace because create_order.cpp builds the first history entry with it.
QVariantMap orderHistoryEntry(OrderStatus status, const QString& byUid) {
    return {
        {key("status"), orderStatusValue(status)}, {key("at"), QDateTime::currentDateTimeUtc()}, {key("byUid"), byUid}};
}

ServiceOrderRepository::ServiceOrderRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

Task<> ServiceOrderRepository::assignMechanic(std::optional<QString> mechanicUid, QString orderId) const {
    auto store = store_;
    try {
        // No mechanic clears the assignment by storing null.
        QVariantMap fields = withUpdatedAt(key("mechanicUid"), textOrNull(mechanicUid));
        co_await FirestoreRefs::serviceOrdersRef(*store).doc(orderId).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> ServiceOrderRepository::saveDiagnosis(QString diagnosis, QString orderId) const {
    auto store = store_;
    try {
        // A blank diagnosis is stored as null, so "  " clears it.
        QVariantMap fields = withUpdatedAt(key("diagnosis"), trimmedOrNull(diagnosis));
        co_await FirestoreRefs::serviceOrdersRef(*store).doc(orderId).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> ServiceOrderRepository::setOrderPhoto(bool add, bool before, QString orderId, QString photoUrl) const {
    auto store = store_;
    // A one-element list, because arrayUnion and arrayRemove take lists.
    const QVariantList one = QVariantList() << photoUrl;
    try {
        // add picks union or removal, and before picks the list; for example add false with before
        // true removes the URL from photosBefore.
        QVariantMap fields =
            withUpdatedAt(before ? key("photosBefore") : key("photosAfter"),
                          add ? cloud::FieldValue::arrayUnion(one) : cloud::FieldValue::arrayRemove(one));
        co_await FirestoreRefs::serviceOrdersRef(*store).doc(orderId).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> ServiceOrderRepository::changeStatus(QString actingUid, std::optional<qint64> kmOut, QString orderId,
                                            OrderStatus status) const {
    auto store = store_;
    try {
        const cloud::DocumentReference orderRef = FirestoreRefs::serviceOrdersRef(*store).doc(orderId);
        cloud::StoreClient::TransactionBody body = [orderRef, actingUid, kmOut,
                                                    status](cloud::Transaction& transaction) -> QCoro::Task<> {
            const cloud::DocumentSnapshot order = co_await transaction.get(orderRef);
            // A missing order gives NotFoundException.
            if (!order.exists) throw NotFoundException();
            // An order already in a final status gives ConflictException and keeps that status.
            if (isFinalOrderStatus(ServiceOrder::fromDoc(order.id, order.data).status)) throw ConflictException();
            transaction.update(orderRef, orderStatusUpdate(status, actingUid, kmOut));
        };
        co_await store->runTransaction(std::move(body));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> ServiceOrderRepository::respondToQuote(bool accept, QString orderId, QString answeringUid) const {
    auto store = store_;
    try {
        const cloud::DocumentReference orderRef = FirestoreRefs::serviceOrdersRef(*store).doc(orderId);
        cloud::StoreClient::TransactionBody body = [orderRef, accept,
                                                    answeringUid](cloud::Transaction& transaction) -> QCoro::Task<> {
            const cloud::DocumentSnapshot snapshot = co_await transaction.get(orderRef);
            if (!snapshot.exists) throw NotFoundException();
            const ServiceOrder order = ServiceOrder::fromDoc(snapshot.id, snapshot.data);
            const ApprovalStatus answer = accept ? ApprovalStatus::approved : ApprovalStatus::rejected;
            // Only a quoted order whose approval is still pending takes an answer.
            if (order.status != OrderStatus::cotizada || order.approvalStatus != ApprovalStatus::pending) {
                // The same user repeating the answer the order already holds: nothing to do.
                const QVariant byUid = snapshot.data.value(key("approval")).toMap().value(key("byUid"));
                // The stored byUid must be a string equal to the answering uid. If user B approves
                // after user A approved, that is not a repeat and fails with ConflictException.
                const bool repeated = order.approvalStatus == answer && byUid.typeId() == QMetaType::QString &&
                                      byUid.toString() == answeringUid;
                if (repeated) co_return;
                throw ConflictException();
            }
            // Accepting moves the order to aprobada. Rejecting keeps it cotizada with the approval
            // rejected, and since that approval is no longer pending, any later answer other than
            // the same user's repeat conflicts.
            const OrderStatus status = accept ? OrderStatus::aprobada : OrderStatus::cotizada;
            transaction.update(orderRef, answerUpdate(answer, status, answeringUid));
        };
        co_await store->runTransaction(std::move(body));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> ServiceOrderRepository::saveItem(QString description, std::optional<QString> itemId, OrderItemKind kind,
                                        QString orderId, Number quantity, Number unitPrice) const {
    auto store = store_;
    try {
        ItemChange change = itemChange(description, itemId, kind, quantity, unitPrice);
        // The new item's id is taken from a fresh reference before the transaction, so every run
        // of the body writes the same document.
        if (change.isNew) change.itemId = FirestoreRefs::orderItemsRef(*store, orderId).doc().id();
        co_await commitItemChange(store, orderId, std::move(change));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> ServiceOrderRepository::deleteItem(QString itemId, QString orderId) const {
    auto store = store_;
    ItemChange removal;  // named: this compiler destroys a temporary inside co_await twice
    // The removal has no data and isNew false, which commitItemChange reads as a deletion.
    removal.itemId = itemId;
    try {
        co_await commitItemChange(store, orderId, std::move(removal));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> ServiceOrderRepository::addPayment(Number amount, QString currency, PaymentMethod method, QString note,
                                          QString orderId, QString receivedBy) const {
    auto store = store_;
    try {
        // Money is never left waiting offline to be sent later: a transaction that reads is not
        // queued, so an unreachable service fails the payment at once and the sheet keeps it as typed.
        const cloud::DocumentReference orderRef = FirestoreRefs::serviceOrdersRef(*store).doc(orderId);
        // The payment's id is made once, outside the body, so repeated runs of the transaction
        // write a single document.
        const cloud::DocumentReference paymentRef = FirestoreRefs::orderPaymentsRef(*store, orderId).doc();
        const QVariantMap fields = paymentDocument(amount, currency, method, note, receivedBy);
        cloud::StoreClient::TransactionBody body = [orderRef, paymentRef,
                                                    fields](cloud::Transaction& transaction) -> QCoro::Task<> {
            // The order is read only to check that it exists; nothing in it is changed.
            if (!(co_await transaction.get(orderRef)).exists) throw NotFoundException();
            transaction.set(paymentRef, fields);
        };
        co_await store->runTransaction(std::move(body));
    } catch (...) {
        rethrowMapped();
    }
}

Stream<std::optional<ServiceOrder>> ServiceOrderRepository::watchOrder(const QString& orderId) const {
    return documentSnapshots(FirestoreRefs::serviceOrdersRef(*store_).doc(orderId))
        .map([](const cloud::DocumentSnapshot& snapshot) {
            // A missing document maps to none instead of an error, so watchers see none while the
            // order does not exist.
            return snapshot.exists ? std::optional(ServiceOrder::fromDoc(snapshot.id, snapshot.data)) : std::nullopt;
        });
}

Stream<QList<OrderItem>> ServiceOrderRepository::watchItems(const QString& orderId) const {
    return querySnapshots(FirestoreRefs::orderItemsRef(*store_, orderId)).map([](const cloud::QuerySnapshot& snapshot) {
        QList<OrderItem> items;
        items.reserve(snapshot.documents.size());
        for (const auto& document : snapshot.documents) items.append(OrderItem::fromDoc(document.id, document.data));
        return items;
    });
}

Stream<QList<OrderPayment>> ServiceOrderRepository::watchPayments(const QString& orderId) const {
    // Sorted by createdAt, unlike the items.
    const cloud::Query query = FirestoreRefs::orderPaymentsRef(*store_, orderId).orderBy(key("createdAt"), true);
    return querySnapshots(query).map([](const cloud::QuerySnapshot& snapshot) {
        QList<OrderPayment> payments;
        payments.reserve(snapshot.documents.size());
        for (const auto& document : snapshot.documents)
            payments.append(OrderPayment::fromDoc(document.id, document.data));
        return payments;
    });
}

Stream<QList<ServiceOrder>> ServiceOrderRepository::watchByStatuses(const QString& dealershipId,
                                                                    const QStringList& statuses) const {
    // An empty status list returns one empty list without querying.
    if (statuses.isEmpty()) return Stream<QList<ServiceOrder>>::just({});
    QVariantList words;
    for (const QString& status : statuses) words << status;
    // The status words go into an "in" filter within the dealership, ordered by updatedAt and
    // capped at kStatusListLimit orders.
    const cloud::Query query = FirestoreRefs::serviceOrdersRef(*store_)
                                   .where(key("dealershipId"), QStringLiteral("=="), dealershipId)
                                   .where(key("status"), QStringLiteral("in"), words)
                                   .orderBy(key("updatedAt"), true)
                                   .limit(kStatusListLimit);
    return shownListSnapshots(query, store_).map(ordersOf);
}

Stream<QList<ServiceOrder>> ServiceOrderRepository::watchByVehicle(const QString& vehicleId,
                                                                   const std::optional<QString>& dealershipId,
                                                                   const std::optional<QString>& ownerUid) const {
    // The owner uid takes precedence when given; otherwise the dealership scope is used, with an
    // empty id when no dealership was given.
    const cloud::Query scoped =
        ownerUid ? FirestoreRefs::serviceOrdersRef(*store_).where(key("ownerUid"), QStringLiteral("=="), *ownerUid)
                 : FirestoreRefs::serviceOrdersRef(*store_).where(key("dealershipId"), QStringLiteral("=="),
                                                                  dealershipId.value_or(QString()));
    // Narrowed to the vehicle, ordered by createdAt and capped at kVehicleListLimit orders.
    const cloud::Query query = scoped.where(key("vehicleId"), QStringLiteral("=="), vehicleId)
                                   .orderBy(key("createdAt"), true)
                                   .limit(kVehicleListLimit);
    return shownListSnapshots(query, store_).map(ordersOf);
}

}  // namespace velmorant
