/*
 * Reads and writes link request documents in the store. createRequest builds the full pending
 * document with requestFields and writes it under a new id. watchPending and watchMine run live
 * queries filtered on the pending status word and turn each snapshot into VehicleLinkRequest
 * values through requestsOf. Only the write passes its failures through rethrowMapped; the streams
 * add no conversion of their own.
 */
#include "features/vehicles/data/vehicle_link_repository.h"

#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"
#include "core/utils/validators.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {
namespace {

// The stored word for pending, computed once and shared by the written document and both queries,
// so the filter matches what createRequest writes.
const QString kPending = linkRequestStatusValue(LinkRequestStatus::pending);

// Keeps the snapshot's document order, so each list comes back in its query's order.
QList<VehicleLinkRequest> requestsOf(const cloud::QuerySnapshot& snapshot) {
    QList<VehicleLinkRequest> requests;
    requests.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents)
        requests.append(VehicleLinkRequest::fromDoc(document.id, document.data));
    return requests;
}

// Built outside the coroutine: this compiler mishandles braced lists of literals in a co_await.
QVariantMap requestFields(const QString& dealershipId, const QString& dealershipName, const QString& ownerName,
                          const std::optional<QString>& ownerPhone, const QString& ownerUid, const QString& plate) {
    // A QVariant holding nullptr makes the store keep an explicit null for fields that start empty
    // (vin, vehicleId) and for a missing phone, instead of leaving the key out.
    const QVariant null = QVariant::fromValue(nullptr);
    // createdAt is a server timestamp transform, so watchPending's ordering by it follows the
    // service's clock, not the device's.
    return {{QStringLiteral("dealershipId"), dealershipId},
            {QStringLiteral("dealershipName"), dealershipName},
            {QStringLiteral("ownerUid"), ownerUid},
            {QStringLiteral("ownerName"), ownerName},
            {QStringLiteral("ownerPhone"), ownerPhone ? QVariant(*ownerPhone) : null},
            {QStringLiteral("plate"), Validators::normalizePlate(plate)},
            {QStringLiteral("vin"), null},
            {QStringLiteral("vehicleId"), null},
            {QStringLiteral("status"), kPending},
            {QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp()}};
}

}  // namespace

VehicleLinkRepository::VehicleLinkRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

Task<QString> VehicleLinkRepository::createRequest(QString dealershipId, QString dealershipName, QString ownerName,
                                                   std::optional<QString> ownerPhone, QString ownerUid,
                                                   QString plate) const {
    // The shared pointer is copied into the coroutine frame so the store client stays alive across
    // the awaited write even if the repository object is released meanwhile.
    auto store = store_;
    try {
        // doc() without an id gives a reference to a new document; its id is returned only after
        // set has completed.
        const cloud::DocumentReference document = FirestoreRefs::vehicleLinkRequestsRef(*store).doc();
        co_await document.set(requestFields(dealershipId, dealershipName, ownerName, ownerPhone, ownerUid, plate));
        co_return document.id();
    } catch (...) {
        // Any exception from building the reference or from the write leaves as the AppException
        // that mapFailure makes.
        rethrowMapped();
    }
}

Stream<QList<VehicleLinkRequest>> VehicleLinkRepository::watchPending(const QString& dealershipId) const {
    // Orders by createdAt with the true flag for descending order, so the limit of
    // pendingListLimit (50) keeps the newest pending requests.
    return shownListSnapshots(FirestoreRefs::vehicleLinkRequestsRef(*store_)
                                  .where(QStringLiteral("dealershipId"), QStringLiteral("=="), dealershipId)
                                  .where(QStringLiteral("status"), QStringLiteral("=="), kPending)
                                  .orderBy(QStringLiteral("createdAt"), true)
                                  .limit(pendingListLimit),
                              store_)
        .map(requestsOf);
}

Stream<QList<VehicleLinkRequest>> VehicleLinkRepository::watchMine(const QString& ownerUid) const {
    // Plain querySnapshots with no orderBy and no limit, so an owner's list is unbounded and comes
    // back in the store's default order.
    return querySnapshots(FirestoreRefs::vehicleLinkRequestsRef(*store_)
                              .where(QStringLiteral("ownerUid"), QStringLiteral("=="), ownerUid)
                              .where(QStringLiteral("status"), QStringLiteral("=="), kPending))
        .map(requestsOf);
}

}  // namespace velmorant
