/*
 * Reads rating totals from an optional map, with both at zero when the map is absent, and gives
 * them a text form and a hash.
 */
#include "features/dealership/domain/rating_stats.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

RatingStats RatingStats::fromMap(const std::optional<QVariantMap>& map) {
    if (!map) return {};
    const FieldReader read(*map, QStringLiteral("RatingStats"));
    // Aggregate order follows the struct: count first, then sum.
    return {read.integer("count"), read.integer("sum")};
}

QString RatingStats::toString() const {
    return RecordText("RatingStats").field("count", count).field("sum", sum).toString();
}

size_t qHash(const RatingStats& s, size_t seed) { return qHashMulti(seed, s.count, s.sum); }

}  // namespace velmorant
