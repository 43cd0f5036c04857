/*
 * Reads vehicle documents as live streams or a one-off fetch, and writes them in three ways: a
 * full new document, a partial update of the edit form's keys, and an added odometer log.
 * newVehicleFields and changedFields build their maps outside the coroutines and normalise text
 * the same way. Both trim the text, turn blanks into null with trimmedOrNull and normalise the
 * plate. Each write copies the store pointer into its frame, awaits the store and sends any
 * failure through rethrowMapped; the streams only map snapshots to Vehicle values.
 */
#include "features/vehicles/data/vehicle_repository.h"

#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"
#include "core/utils/validators.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {
namespace {

// Shared by all the builders, so an absent or cleared value is stored as an explicit null and an
// update overwrites the old value rather than leaving it in place.
const QVariant kNull = QVariant::fromValue(nullptr);

// Example: "  red " becomes "red", while "   " becomes null rather than an empty string.
QVariant trimmedOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? kNull : QVariant(trimmed);
}

// The optional's value is wrapped as its own type, so year stays an integer and purchaseDate a
// QDateTime; an empty optional becomes null.
template <typename T>
QVariant orNull(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : kNull;
}

// Notes alone are not a warranty: without a start, an end or a mileage limit none is stored.
QVariant warrantyValue(const std::optional<VehicleWarranty>& warranty) {
    // An empty optional and a warranty without terms both give null, so saving the edit form with
    // such a warranty clears any stored one.
    return warranty && warranty->hasTerms() ? QVariant(warranty->toMap()) : kNull;
}

// Built outside the coroutine: this compiler mishandles braced lists of literals in a co_await.
QVariantMap odometerLogFields(qint64 km, const QString& recordedBy, OdometerSource source) {
    // km is stored as given, while the source goes through odometerSourceValue to its stored word.
    return {{QStringLiteral("km"), km},
            {QStringLiteral("recordedBy"), recordedBy},
            {QStringLiteral("source"), odometerSourceValue(source)},
            {QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp()}};
}

// Keeps the query's document order, which is what gives the lists their updatedAt order.
QList<Vehicle> vehiclesOf(const cloud::QuerySnapshot& snapshot) {
    QList<Vehicle> vehicles;
    vehicles.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents) vehicles.append(Vehicle::fromDoc(document.id, document.data));
    return vehicles;
}

}  // namespace

VehicleRepository::VehicleRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

Stream<QList<Vehicle>> VehicleRepository::watchByDealership(const QString& dealershipId) const {
    // The true flag orders updatedAt descending, newest first, and the limit caps the register at
    // dealershipListLimit (200).
    return shownListSnapshots(FirestoreRefs::vehiclesRef(*store_)
                                  .where(QStringLiteral("dealershipId"), QStringLiteral("=="), dealershipId)
                                  .orderBy(QStringLiteral("updatedAt"), true)
                                  .limit(dealershipListLimit),
                              store_)
        .map(vehiclesOf);
}

Stream<QList<Vehicle>> VehicleRepository::watchByOwner(const QString& ownerUid) const {
    // The same descending updatedAt order as the register but without a limit, so the owner's list
    // holds every matching vehicle.
    return shownListSnapshots(FirestoreRefs::vehiclesRef(*store_)
                                  .where(QStringLiteral("ownerUid"), QStringLiteral("=="), ownerUid)
                                  .orderBy(QStringLiteral("updatedAt"), true),
                              store_)
        .map(vehiclesOf);
}

Stream<std::optional<Vehicle>> VehicleRepository::watchVehicle(const QString& vehicleId) const {
    return documentSnapshots(FirestoreRefs::vehicleRef(*store_, vehicleId))
        .map([](const cloud::DocumentSnapshot& snapshot) {
            // A document that does not exist maps to nullopt instead of an error, so deletion or a
            // not-yet-written id is an ordinary value on the stream.
            return snapshot.exists ? std::optional(Vehicle::fromDoc(snapshot.id, snapshot.data)) : std::nullopt;
        });
}

Task<std::optional<Vehicle>> VehicleRepository::fetchVehicle(QString vehicleId) const {
    auto store = store_;
    try {
        const cloud::DocumentSnapshot snapshot = co_await FirestoreRefs::vehicleRef(*store, vehicleId).get();
        // A missing document is a normal nullopt result here; only exceptions from the read reach
        // rethrowMapped.
        co_return snapshot.exists ? std::optional(Vehicle::fromDoc(snapshot.id, snapshot.data)) : std::nullopt;
    } catch (...) {
        rethrowMapped();
    }
}

QVariantMap VehicleRepository::newVehicleFields(const QString& dealershipId, const QString& createdBy,
                                                const NewVehicle& vehicle) {
    const VehicleFormValues& form = vehicle.form;
    // Keys the app does not write again (ownerUid, linkStatus, currentKm and currentKmAt, plan,
    // nextService, photos, last service fields) are set here, with null, unlinked or an empty
    // photo list, so the document has its full shape from creation. The VIN is trimmed and
    // upper-cased, e.g. " 1hgcm " becomes "1HGCM".
    return {{QStringLiteral("dealershipId"), dealershipId},
            {QStringLiteral("ownerUid"), kNull},
            {QStringLiteral("ownerName"), trimmedOrNull(form.ownerName)},
            {QStringLiteral("ownerPhone"), trimmedOrNull(form.ownerPhone)},
            {QStringLiteral("linkStatus"), vehicleLinkStatusValue(VehicleLinkStatus::unlinked)},
            {QStringLiteral("vin"), vehicle.vin.trimmed().toUpper()},
            {QStringLiteral("plate"), Validators::normalizePlate(form.plate)},
            {QStringLiteral("brand"), form.brand.trimmed()},
            {QStringLiteral("model"), form.model.trimmed()},
            {QStringLiteral("year"), orNull(form.year)},
            {QStringLiteral("color"), trimmedOrNull(form.color)},
            {QStringLiteral("type"), vehicleTypeValue(form.type)},
            {QStringLiteral("currentKm"), vehicle.currentKm},
            {QStringLiteral("currentKmAt"), cloud::FieldValue::serverTimestamp()},
            {QStringLiteral("purchaseDate"), orNull(form.purchaseDate)},
            {QStringLiteral("warranty"), warrantyValue(form.warranty)},
            {QStringLiteral("maintenancePlanId"), kNull},
            {QStringLiteral("nextService"), kNull},
            {QStringLiteral("photos"), QVariantList()},
            {QStringLiteral("lastServiceAt"), kNull},
            {QStringLiteral("lastServiceKm"), kNull},
            {QStringLiteral("createdBy"), createdBy},
            {QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp()},
            {QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp()}};
}

QVariantMap VehicleRepository::changedFields(const VehicleFormValues& values) {
    // Every form key is always present, so a cleared year, colour, owner field, purchase date or
    // warranty is sent as null and replaces the stored value. updatedAt is refreshed by the server
    // timestamp so the edited vehicle moves to the top of both lists.
    return {{QStringLiteral("plate"), Validators::normalizePlate(values.plate)},
            {QStringLiteral("brand"), values.brand.trimmed()},
            {QStringLiteral("model"), values.model.trimmed()},
            {QStringLiteral("year"), orNull(values.year)},
            {QStringLiteral("color"), trimmedOrNull(values.color)},
            {QStringLiteral("type"), vehicleTypeValue(values.type)},
            {QStringLiteral("ownerName"), trimmedOrNull(values.ownerName)},
            {QStringLiteral("ownerPhone"), trimmedOrNull(values.ownerPhone)},
            {QStringLiteral("purchaseDate"), orNull(values.purchaseDate)},
            {QStringLiteral("warranty"), warrantyValue(values.warranty)},
            {QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp()}};
}

Task<QString> VehicleRepository::createVehicle(QString dealershipId, QString createdBy, NewVehicle vehicle) const {
    // Each write copies store_ into its frame so the client outlives the awaited call even if the
    // repository is released first.
    auto store = store_;
    try {
        // doc() without an id gives a reference to a new document; set writes the whole map there,
        // and the id is returned after it completes.
        const cloud::DocumentReference document = FirestoreRefs::vehiclesRef(*store).doc();
        co_await document.set(newVehicleFields(dealershipId, createdBy, vehicle));
        co_return document.id();
    } catch (...) {
        rethrowMapped();
    }
}

Task<> VehicleRepository::updateVehicle(QString vehicleId, VehicleFormValues values) const {
    auto store = store_;
    try {
        // update sends only changedFields' keys, so everything else on the vehicle document stays
        // as stored.
        co_await FirestoreRefs::vehicleRef(*store, vehicleId).update(changedFields(values));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> VehicleRepository::recordOdometer(qint64 km, QString recordedBy, OdometerSource source,
                                         QString vehicleId) const {
    auto store = store_;
    try {
        // add stores the log under the vehicle's odometerLogs with its own new id; nothing on the
        // vehicle document itself is written here.
        co_await FirestoreRefs::odometerLogsRef(*store, vehicleId).add(odometerLogFields(km, recordedBy, source));
    } catch (...) {
        rethrowMapped();
    }
}

}  // namespace velmorant
