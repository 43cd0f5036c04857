/*
 * Reads, writes, prints and hashes the five feature switches. fromMap and toMap use the same keys,
 * so a written map reads back as the same switches.
 */
#include "features/dealership/domain/dealership_features.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

DealershipFeatures DealershipFeatures::fromMap(const std::optional<QVariantMap>& map) {
    // A missing features map gives all defaults: towing and loyalty off; ratings, inspections and
    // fault reports on.
    if (!map) return {};
    const FieldReader read(*map, QStringLiteral("DealershipFeatures"));
    const DealershipFeatures d;
    // Within a present map, each switch is read with the struct's default as its fallback.
    return {read.boolean("towing", d.towing), read.boolean("loyalty", d.loyalty), read.boolean("ratings", d.ratings),
            read.boolean("inspections", d.inspections), read.boolean("faultReports", d.faultReports)};
}

QVariantMap DealershipFeatures::toMap() const {
    return {{"towing", towing},
            {"loyalty", loyalty},
            {"ratings", ratings},
            {"inspections", inspections},
            {"faultReports", faultReports}};
}

QString DealershipFeatures::toString() const {
    return RecordText("DealershipFeatures")
        .field("towing", towing)
        .field("loyalty", loyalty)
        .field("ratings", ratings)
        .field("inspections", inspections)
        .field("faultReports", faultReports)
        .toString();
}

size_t qHash(const DealershipFeatures& f, size_t seed) {
    return qHashMulti(seed, f.towing, f.loyalty, f.ratings, f.inspections, f.faultReports);
}

}  // namespace velmorant
