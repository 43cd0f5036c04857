/*
 * Turns a stored vehicle document into a Vehicle and gives it a display name, a printable form and
 * a hash that agrees with its defaulted equality. fromDoc reads every field through one
 * FieldReader labelled "Vehicle". It hands the warranty and next-service maps to their own fromMap
 * and the mileage fields to optionalWholeNumber. A wrongly typed value anywhere therefore throws
 * out of the whole read, and no partial vehicle is returned.
 */
#include "features/vehicles/domain/vehicle.h"

#include "core/utils/record_text.h"
#include "features/vehicles/domain/record_hash.h"
#include "features/vehicles/domain/whole_number.h"

namespace velmorant {

Vehicle Vehicle::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("Vehicle"));
    Vehicle v;
    v.id = id;
    v.dealershipId = read.text("dealershipId");
    v.vin = read.text("vin");
    v.plate = read.text("plate");
    v.brand = read.text("brand");
    v.model = read.text("model");
    v.type = vehicleTypeFromValue(read.text("type"));
    v.linkStatus = vehicleLinkStatusFromValue(read.text("linkStatus"));
    // A missing or null mileage reads as 0 rather than none, because currentKm is not optional.
    v.currentKm = optionalWholeNumber(read, "currentKm").value_or(0);
    v.year = optionalWholeNumber(read, "year");
    v.color = read.optionalText("color");
    v.ownerUid = read.optionalText("ownerUid");
    v.ownerName = read.optionalText("ownerName");
    v.ownerPhone = read.optionalText("ownerPhone");
    v.currentKmAt = read.optionalDateTime("currentKmAt");
    v.purchaseDate = read.optionalDateTime("purchaseDate");
    v.lastServiceAt = read.optionalDateTime("lastServiceAt");
    v.lastServiceKm = optionalWholeNumber(read, "lastServiceKm");
    v.maintenancePlanId = read.optionalText("maintenancePlanId");
    v.warranty = VehicleWarranty::fromMap(read.optionalMap("warranty"));
    v.nextService = NextService::fromMap(read.optionalMap("nextService"));
    // A missing photo list iterates as empty, and the text entries that remain keep their stored
    // order.
    for (const QVariant& photo : read.optionalList("photos").value_or(QVariantList())) {
        if (photo.typeId() == QMetaType::QString) v.photos << photo.toString();
    }
    v.updatedAt = read.optionalDateTime("updatedAt");
    return v;
}

// Example: brand "Kia" and model "" give "Kia", not "Kia ". When both are empty the name is empty.
QString Vehicle::displayName() const { return (brand + u' ' + model).trimmed(); }

QString Vehicle::toString() const {
    return RecordText("Vehicle")
        .field("id", id)
        .field("dealershipId", dealershipId)
        .field("vin", vin)
        .field("plate", plate)
        .field("brand", brand)
        .field("model", model)
        .field("type", QStringLiteral("VehicleType.") + typeValue())
        .field("linkStatus", QStringLiteral("VehicleLinkStatus.") + linkStatusValue())
        .field("currentKm", currentKm)
        .field("year", optionalNumberText(year))
        .field("color", color)
        .field("ownerUid", ownerUid)
        .field("ownerName", ownerName)
        .field("ownerPhone", ownerPhone)
        .field("currentKmAt", currentKmAt)
        .field("purchaseDate", purchaseDate)
        .field("lastServiceAt", lastServiceAt)
        .field("lastServiceKm", optionalNumberText(lastServiceKm))
        .field("maintenancePlanId", maintenancePlanId)
        .field("warranty", warranty ? std::optional(warranty->toString()) : std::nullopt)
        .field("nextService", nextService ? std::optional(nextService->toString()) : std::nullopt)
        .field("photos", u'[' + photos.join(QStringLiteral(", ")) + u']')
        .field("updatedAt", updatedAt)
        .toString();
}

size_t qHash(const Vehicle& v, size_t seed) {
    // The fields are folded in three chained qHashMulti calls, each taking the previous result as
    // its seed. Enums go in as their int value.
    seed = qHashMulti(seed, v.id, v.dealershipId, v.vin, v.plate, v.brand, v.model, int(v.type), int(v.linkStatus),
                      v.currentKm);
    seed = qHashMulti(seed, optionalHash(v.year), optionalHash(v.color), optionalHash(v.ownerUid),
                      optionalHash(v.ownerName), optionalHash(v.ownerPhone), optionalHash(v.currentKmAt),
                      optionalHash(v.purchaseDate), optionalHash(v.lastServiceAt));
    // A present warranty or next service is hashed with seed 1 and an absent one adds 0, the same
    // scheme that optionalHash uses.
    return qHashMulti(seed, optionalHash(v.lastServiceKm), optionalHash(v.maintenancePlanId),
                      v.warranty ? qHash(*v.warranty, 1) : 0, v.nextService ? qHash(*v.nextService, 1) : 0, v.photos,
                      optionalHash(v.updatedAt));
}

}  // namespace velmorant
