/*
 * Builds store references from fixed collection names. Each method taking an id passes it through
 * checkedId, so an empty id or one holding '/' throws a CloudFailure (origin store, code
 * invalid-argument) before any reference is built. Subcollection methods reach their parent
 * document through the matching document method, so the check runs once per id. loyaltyAccountId
 * composes a document id from two ids.
 */
#include "core/firebase/firestore_refs.h"

#include "velmorant/cloud/cloud_failure.h"

namespace velmorant {

using cloud::CollectionReference;
using cloud::DocumentReference;
using cloud::StoreClient;

// Document ids come from the app or from the server, never typed into a path: a '/' in one would
// name another document, so a reference to such an id is refused where it is built.
static const QString& checkedId(const QString& id) {
    // Example: "v1/odometerLogs" is refused, since as a single segment it would reach into another
    // path; "v1" passes unchanged.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw cloud::CloudFailure(cloud::FailureOrigin::store, QStringLiteral("invalid-argument"),
                                  QStringLiteral("A document id is empty or holds a '/'."));
    // The same reference comes back, so the check wraps the argument in place at each call site.
    return id;
}

CollectionReference FirestoreRefs::usersRef(StoreClient& db) { return db.collection(QStringLiteral("users")); }
DocumentReference FirestoreRefs::userRef(StoreClient& db, const QString& uid) {
    return usersRef(db).doc(checkedId(uid));
}
CollectionReference FirestoreRefs::dealershipsRef(StoreClient& db) {
    return db.collection(QStringLiteral("dealerships"));
}
DocumentReference FirestoreRefs::dealershipRef(StoreClient& db, const QString& dealershipId) {
    return dealershipsRef(db).doc(checkedId(dealershipId));
}
CollectionReference FirestoreRefs::membersRef(StoreClient& db, const QString& dealershipId) {
    // Goes through dealershipRef, so the id check applies: an empty dealership id throws here
    // instead of yielding a collection.
    return dealershipRef(db, dealershipId).collection(QStringLiteral("members"));
}
CollectionReference FirestoreRefs::maintenancePlansRef(StoreClient& db, const QString& dealershipId) {
    return dealershipRef(db, dealershipId).collection(QStringLiteral("maintenancePlans"));
}
CollectionReference FirestoreRefs::vehiclesRef(StoreClient& db) { return db.collection(QStringLiteral("vehicles")); }
DocumentReference FirestoreRefs::vehicleRef(StoreClient& db, const QString& vehicleId) {
    return vehiclesRef(db).doc(checkedId(vehicleId));
}
CollectionReference FirestoreRefs::odometerLogsRef(StoreClient& db, const QString& vehicleId) {
    // Goes through vehicleRef, so a bad vehicle id throws before the subcollection is named.
    return vehicleRef(db, vehicleId).collection(QStringLiteral("odometerLogs"));
}
CollectionReference FirestoreRefs::serviceOrdersRef(StoreClient& db) {
    return db.collection(QStringLiteral("serviceOrders"));
}
CollectionReference FirestoreRefs::orderItemsRef(StoreClient& db, const QString& orderId) {
    // serviceOrders has no document helper, so the order id is checked inline here and in
    // orderPaymentsRef.
    return serviceOrdersRef(db).doc(checkedId(orderId)).collection(QStringLiteral("items"));
}
CollectionReference FirestoreRefs::orderPaymentsRef(StoreClient& db, const QString& orderId) {
    return serviceOrdersRef(db).doc(checkedId(orderId)).collection(QStringLiteral("payments"));
}
CollectionReference FirestoreRefs::appointmentsRef(StoreClient& db) {
    return db.collection(QStringLiteral("appointments"));
}
CollectionReference FirestoreRefs::chatsRef(StoreClient& db) { return db.collection(QStringLiteral("chats")); }
CollectionReference FirestoreRefs::messagesRef(StoreClient& db, const QString& chatId) {
    // The chat id is checked inline, as chats has no document helper.
    return chatsRef(db).doc(checkedId(chatId)).collection(QStringLiteral("messages"));
}
CollectionReference FirestoreRefs::ratingsRef(StoreClient& db) { return db.collection(QStringLiteral("ratings")); }
CollectionReference FirestoreRefs::faultReportsRef(StoreClient& db) {
    return db.collection(QStringLiteral("faultReports"));
}
CollectionReference FirestoreRefs::assistanceRequestsRef(StoreClient& db) {
    return db.collection(QStringLiteral("assistanceRequests"));
}
CollectionReference FirestoreRefs::vehicleLinkRequestsRef(StoreClient& db) {
    return db.collection(QStringLiteral("vehicleLinkRequests"));
}
CollectionReference FirestoreRefs::notificationsRef(StoreClient& db) {
    return db.collection(QStringLiteral("notifications"));
}

QString loyaltyAccountId(const QString& dealershipId, const QString& ownerUid) {
    // Example: dealership "d9" and owner "u3" give "u3_d9". Neither id passes through checkedId
    // here.
    return ownerUid + QLatin1Char('_') + dealershipId;
}

}  // namespace velmorant
