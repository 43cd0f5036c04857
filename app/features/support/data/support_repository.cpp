/*
 * Reads and writes the support collections through the store client. Each write builds its whole
 * document in a helper, sends it through a FirestoreRefs collection, and turns any failure into
 * the mapped exception. Live readers build a query or document reference and map each snapshot
 * into values, without catching anything. Each coroutine copies store_ before its first
 * suspension, so the client stays alive for the whole write.
 */
#include "features/support/data/support_repository.h"

#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"
#include "core/utils/field_reader.h"
#include "features/orders/data/order_fields.h"
#include "features/vehicles/domain/vehicle.h"

#include "velmorant/cloud/store_client.h"

#include <algorithm>

namespace velmorant {
namespace {

using namespace order_fields;

// Trimming drops the joining space when either part is empty: a name of "Civic" with an empty
// plate gives "Civic", not "Civic ".
QString vehicleLabelOf(const Vehicle& vehicle) { return (vehicle.displayName() + u' ' + vehicle.plate).trimmed(); }

// The "in" filter takes a list of variants, not a QStringList.
QVariantList wordsOf(const QStringList& words) {
    QVariantList list;
    for (const QString& word : words) list << word;
    return list;
}

// The score is forced into 1..5: 7 becomes 5, and 0 or -3 become 1. Only createdAt is stamped,
// because a rating is never updated here.
QVariantMap ratingDocument(const QString& comment, const QString& dealershipId, const QString& ownerName,
                           const QString& ownerUid, qint64 score, const QString& serviceOrderId) {
    return {{key("dealershipId"), dealershipId},
            {key("serviceOrderId"), serviceOrderId},
            {key("ownerUid"), ownerUid},
            {key("ownerName"), ownerName},
            {key("score"), std::clamp<qint64>(score, 1, 5)},
            {key("comment"), trimmedOrNull(comment)},
            {key("createdAt"), serverTime()}};
}

// Every new report starts as "nuevo" with an explicit null resolution. Both times are the
// server's, so createdAt and updatedAt start equal.
QVariantMap faultDocument(const QString& description, const QString& ownerName, const QString& ownerUid,
                          const QStringList& photoUrls, FaultSeverity severity, const Vehicle& vehicle) {
    QVariantList photos;
    for (const QString& url : photoUrls) photos << url;
    return {{key("dealershipId"), vehicle.dealershipId},
            {key("vehicleId"), vehicle.id},
            {key("ownerUid"), ownerUid},
            {key("ownerName"), ownerName},
            {key("vehicleLabel"), vehicleLabelOf(vehicle)},
            {key("description"), description.trimmed()},
            {key("severity"), faultSeverityValue(severity)},
            {key("status"), faultStatusValue(FaultStatus::nuevo)},
            {key("photos"), photos},
            {key("resolution"), nullValue()},
            {key("createdAt"), serverTime()},
            {key("updatedAt"), serverTime()}};
}

// The position is a nested map with "lat" and "lng", the shape AssistanceRequest::fromDoc reads
// back.
QVariantMap assistanceDocument(const QString& notes, const QString& ownerName, const std::optional<QString>& ownerPhone,
                               const QString& ownerUid, const Vehicle& vehicle, double latitude, double longitude) {
    return {{key("dealershipId"), vehicle.dealershipId},
            {key("vehicleId"), vehicle.id},
            {key("ownerUid"), ownerUid},
            {key("ownerName"), ownerName},
            {key("ownerPhone"), textOrNull(ownerPhone)},
            {key("vehicleLabel"), vehicleLabelOf(vehicle)},
            {key("status"), assistanceStatusValue(AssistanceStatus::solicitada)},
            {key("location"), QVariantMap{{key("lat"), latitude}, {key("lng"), longitude}}},
            {key("notes"), trimmedOrNull(notes)},
            {key("createdAt"), serverTime()},
            {key("updatedAt"), serverTime()}};
}

// Both status changes use this map. It holds only two keys, so an update leaves every other field
// as stored.
QVariantMap supportStatusUpdate(const QString& word) {
    return {{key("status"), word}, {key("updatedAt"), serverTime()}};
}

// Records keep the snapshot's document order, which is the query's createdAt order.
template <typename Record>
QList<Record> recordsOf(const cloud::QuerySnapshot& snapshot) {
    QList<Record> records;
    records.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents) records.append(Record::fromDoc(document.id, document.data));
    return records;
}

}  // namespace

SupportRepository::SupportRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

Task<> SupportRepository::rate(QString comment, QString dealershipId, QString ownerName, QString ownerUid, qint64 score,
                               QString serviceOrderId) const {
    // Parameters are taken by value and the pointer is copied, so the coroutine frame owns
    // everything it needs across the co_await.
    auto store = store_;
    try {
        QVariantMap document = ratingDocument(comment, dealershipId, ownerName, ownerUid, score, serviceOrderId);
        // add lets the store choose the id, and the caller never sees it.
        co_await FirestoreRefs::ratingsRef(*store).add(std::move(document));
    } catch (...) {
        rethrowMapped();
    }
}

// doc() with no path only makes a new reference with a generated id. The controller uses this id
// for the photo folder before anything is written.
QString SupportRepository::newFaultId() const { return FirestoreRefs::faultReportsRef(*store_).doc().id(); }

Task<QString> SupportRepository::reportFault(QString description, QString ownerName, QString ownerUid,
                                             QStringList photoUrls, QString reportId, FaultSeverity severity,
                                             Vehicle vehicle) const {
    auto store = store_;
    try {
        QVariantMap document = faultDocument(description, ownerName, ownerUid, photoUrls, severity, vehicle);
        // set writes the whole document under the caller's id, replacing anything already stored
        // there.
        co_await FirestoreRefs::faultReportsRef(*store).doc(reportId).set(std::move(document));
    } catch (...) {
        rethrowMapped();
    }
    // This is reached only when the write succeeded; a failure leaves through rethrowMapped.
    co_return reportId;
}

Task<QString> SupportRepository::requestAssistance(QString notes, QString ownerName, std::optional<QString> ownerPhone,
                                                   QString ownerUid, Vehicle vehicle, double latitude,
                                                   double longitude) const {
    auto store = store_;
    QString id;
    try {
        // The reference is made inside the try, so a failure here is mapped too. Its id is kept
        // for the answer before the write begins.
        const cloud::DocumentReference reference = FirestoreRefs::assistanceRequestsRef(*store).doc();
        id = reference.id();
        QVariantMap document = assistanceDocument(notes, ownerName, ownerPhone, ownerUid, vehicle, latitude, longitude);
        co_await reference.set(std::move(document));
    } catch (...) {
        rethrowMapped();
    }
    co_return id;
}

Task<> SupportRepository::resolveFault(QString reportId, FaultStatus status) const {
    auto store = store_;
    try {
        // "resolution" is left alone: a state change must not wipe what staff wrote there.
        QVariantMap fields = supportStatusUpdate(faultStatusValue(status));
        co_await FirestoreRefs::faultReportsRef(*store).doc(reportId).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> SupportRepository::changeAssistanceStatus(QString requestId, AssistanceStatus status) const {
    auto store = store_;
    try {
        QVariantMap fields = supportStatusUpdate(assistanceStatusValue(status));
        co_await FirestoreRefs::assistanceRequestsRef(*store).doc(requestId).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

// The account's document id is derived from the pair, so no query is needed. A missing document
// reads as 0, and errors of the stream pass on unmapped.
Stream<qint64> SupportRepository::watchLoyaltyPoints(const QString& dealershipId, const QString& ownerUid) const {
    const cloud::DocumentReference account =
        store_->collection(QStringLiteral("loyaltyAccounts")).doc(loyaltyAccountId(dealershipId, ownerUid));
    return documentSnapshots(account).map([](const cloud::DocumentSnapshot& snapshot) -> qint64 {
        if (!snapshot.exists) return 0;
        return FieldReader(snapshot.data, QStringLiteral("loyaltyAccount")).integer(key("points"));
    });
}

Stream<bool> SupportRepository::watchHasRated(const QString& ownerUid, const QString& serviceOrderId) const {
    // Only whether a match exists matters, so at most one document is fetched.
    const cloud::Query query = FirestoreRefs::ratingsRef(*store_)
                                   .where(key("serviceOrderId"), QStringLiteral("=="), serviceOrderId)
                                   .where(key("ownerUid"), QStringLiteral("=="), ownerUid)
                                   .limit(1);
    return querySnapshots(query).map(
        [](const cloud::QuerySnapshot& snapshot) { return !snapshot.documents.isEmpty(); });
}

Stream<QList<FaultReport>> SupportRepository::watchFaultsForDealership(const QString& dealershipId) const {
    // Only the open states are matched, with the words that the writes store, capped at
    // kFaultListLimit newest entries.
    const cloud::Query query = FirestoreRefs::faultReportsRef(*store_)
                                   .where(key("dealershipId"), QStringLiteral("=="), dealershipId)
                                   .where(key("status"), QStringLiteral("in"), wordsOf(kOpenFaultStatuses))
                                   .orderBy(key("createdAt"), true)
                                   .limit(kFaultListLimit);
    // A document that fromDoc cannot read makes the whole mapping throw, not just skip that
    // record.
    return shownListSnapshots(query, store_).map(recordsOf<FaultReport>);
}

Stream<QList<AssistanceRequest>> SupportRepository::watchAssistanceForDealership(const QString& dealershipId) const {
    const cloud::Query query = FirestoreRefs::assistanceRequestsRef(*store_)
                                   .where(key("dealershipId"), QStringLiteral("=="), dealershipId)
                                   .where(key("status"), QStringLiteral("in"), wordsOf(kOpenAssistanceStatuses))
                                   .orderBy(key("createdAt"), true)
                                   .limit(kAssistanceListLimit);
    return shownListSnapshots(query, store_).map(recordsOf<AssistanceRequest>);
}

}  // namespace velmorant
