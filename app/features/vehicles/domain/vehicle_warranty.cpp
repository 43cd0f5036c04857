/*
 * Reads, writes, prints and hashes a vehicle's warranty terms. toMap is the writing counterpart of
 * fromMap and keeps every key present.
 */
#include "features/vehicles/domain/vehicle_warranty.h"

#include "core/utils/record_text.h"
#include "features/vehicles/domain/record_hash.h"
#include "features/vehicles/domain/whole_number.h"

namespace velmorant {
namespace {

// Returns the value when present and otherwise a variant holding nullptr, so an absent field is
// written as an explicit null instead of being left out.
QVariant valueOrNull(const QVariant& value, bool present) { return present ? value : QVariant::fromValue(nullptr); }

}  // namespace

std::optional<VehicleWarranty> VehicleWarranty::fromMap(const std::optional<QVariantMap>& map) {
    if (!map) return std::nullopt;
    const FieldReader read(*map, QStringLiteral("VehicleWarranty"));
    return VehicleWarranty{read.optionalDateTime("startDate"), read.optionalDateTime("endDate"),
                           optionalWholeNumber(read, "kmLimit"), read.optionalText("notes")};
}

QVariantMap VehicleWarranty::toMap() const {
    // The value_or placeholders only give valueOrNull a value of the right type. They are
    // discarded whenever the optional is empty.
    return {{QStringLiteral("startDate"), valueOrNull(startDate.value_or(QDateTime()), startDate.has_value())},
            {QStringLiteral("endDate"), valueOrNull(endDate.value_or(QDateTime()), endDate.has_value())},
            {QStringLiteral("kmLimit"), valueOrNull(kmLimit.value_or(0), kmLimit.has_value())},
            {QStringLiteral("notes"), valueOrNull(notes.value_or(QString()), notes.has_value())}};
}

QString VehicleWarranty::toString() const {
    return RecordText("VehicleWarranty")
        .field("startDate", startDate)
        .field("endDate", endDate)
        .field("kmLimit", optionalNumberText(kmLimit))
        .field("notes", notes)
        .toString();
}

// All four fields are hashed through optionalHash, matching the defaulted equality.
size_t qHash(const VehicleWarranty& w, size_t seed) {
    return qHashMulti(seed, optionalHash(w.startDate), optionalHash(w.endDate), optionalHash(w.kmLimit),
                      optionalHash(w.notes));
}

}  // namespace velmorant
