/*
 * Reads, prints and hashes an owner's vehicle link request. fromDoc reads each field through one
 * FieldReader labelled "VehicleLinkRequest", so the first wrongly typed value throws and no
 * partial request is returned. The stored status word is mapped back to the enum, and toString
 * prints it behind a "LinkRequestStatus." prefix.
 */
#include "features/vehicles/domain/vehicle_link_request.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"
#include "features/vehicles/domain/record_hash.h"

namespace velmorant {

VehicleLinkRequest VehicleLinkRequest::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // A document without data reads as an empty map, so every field takes its missing-value form.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("VehicleLinkRequest"));
    VehicleLinkRequest r;
    r.id = id;
    r.dealershipId = read.text("dealershipId");
    r.ownerUid = read.text("ownerUid");
    r.plate = read.text("plate");
    r.status = linkRequestStatusFromValue(read.text("status"));
    r.ownerName = read.optionalText("ownerName");
    r.ownerPhone = read.optionalText("ownerPhone");
    r.vin = read.optionalText("vin");
    r.vehicleId = read.optionalText("vehicleId");
    r.dealershipName = read.optionalText("dealershipName");
    r.createdAt = read.optionalDateTime("createdAt");
    return r;
}

QString VehicleLinkRequest::toString() const {
    return RecordText("VehicleLinkRequest")
        .field("id", id)
        .field("dealershipId", dealershipId)
        .field("ownerUid", ownerUid)
        .field("plate", plate)
        .field("status", QStringLiteral("LinkRequestStatus.") + linkRequestStatusValue(status))
        .field("ownerName", ownerName)
        .field("ownerPhone", ownerPhone)
        .field("vin", vin)
        .field("vehicleId", vehicleId)
        .field("dealershipName", dealershipName)
        .field("createdAt", createdAt)
        .toString();
}

// Each field that operator== compares is hashed: the status as its int value and every optional
// through optionalHash. Equal requests therefore hash alike.
size_t qHash(const VehicleLinkRequest& r, size_t seed) {
    return qHashMulti(seed, r.id, r.dealershipId, r.ownerUid, r.plate, int(r.status), optionalHash(r.ownerName),
                      optionalHash(r.ownerPhone), optionalHash(r.vin), optionalHash(r.vehicleId),
                      optionalHash(r.dealershipName), optionalHash(r.createdAt));
}

}  // namespace velmorant
