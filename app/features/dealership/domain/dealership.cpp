/*
 * Converts a dealership document into the record, and the record into text and a hash. fromDoc
 * reads each field through FieldReader with the record's own defaults and hands each nested map to
 * that sub-type's fromMap. toString and qHash both cover every field of the record.
 */
#include "features/dealership/domain/dealership.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

Dealership Dealership::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("Dealership"));
    // A default-constructed record supplies each fallback, so the defaults are kept only in the
    // struct's member initializers.
    const Dealership d;
    Dealership dealership;
    dealership.id = id;
    dealership.name = read.text("name", d.name);
    dealership.currency = read.text("currency", d.currency);
    dealership.timezone = read.text("timezone", d.timezone);
    dealership.locale = read.text("locale", d.locale);
    dealership.inviteCodeOwner = read.optionalText("inviteCodeOwner");
    dealership.phone = read.optionalText("phone");
    dealership.email = read.optionalText("email");
    dealership.address = read.optionalText("address");
    dealership.logoUrl = read.optionalText("logoUrl");
    dealership.memberCount = read.integer("memberCount");
    dealership.vehicleCount = read.integer("vehicleCount");
    // An absent sub-map is handed on as none; DealershipFeatures::fromMap and
    // LoyaltyConfig::fromMap turn that into their defaults.
    dealership.slotConfig = SlotConfig::fromMap(read.optionalMap("slotConfig"));
    dealership.workingHours = workingHoursFromMap(read.optionalMap("workingHours"));
    dealership.features = DealershipFeatures::fromMap(read.optionalMap("features"));
    dealership.towingConfig = TowingConfig::fromMap(read.optionalMap("towingConfig"));
    dealership.loyaltyConfig = LoyaltyConfig::fromMap(read.optionalMap("loyaltyConfig"));
    dealership.ratingStats = RatingStats::fromMap(read.optionalMap("ratingStats"));
    return dealership;
}

QString Dealership::toString() const {
    QStringList days;
    // Days follow the order in which workingHours iterates. For a key k with two ranges, the entry
    // reads k: [r1, r2], using each range's own text.
    for (auto it = workingHours.cbegin(); it != workingHours.cend(); ++it) {
        QStringList ranges;
        for (const TimeRange& range : *it) ranges << range.toString();
        days << it.key() + QStringLiteral(": [") + ranges.join(QStringLiteral(", ")) + u']';
    }
    return RecordText("Dealership")
        .field("id", id)
        .field("name", name)
        .field("currency", currency)
        .field("timezone", timezone)
        .field("locale", locale)
        .field("inviteCodeOwner", inviteCodeOwner)
        .field("phone", phone)
        .field("email", email)
        .field("address", address)
        .field("logoUrl", logoUrl)
        .field("memberCount", memberCount)
        .field("vehicleCount", vehicleCount)
        .field("slotConfig", slotConfig.toString())
        .field("workingHours", u'{' + days.join(QStringLiteral(", ")) + u'}')
        .field("features", features.toString())
        .field("towingConfig", towingConfig.toString())
        .field("loyaltyConfig", loyaltyConfig.toString())
        .field("ratingStats", ratingStats.toString())
        .toString();
}

size_t qHash(const Dealership& d, size_t seed) {
    // Absent optional text hashes as a marker string instead of as empty, so none and an empty
    // string give different hashes.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("\x01none")); };
    // Hashed in two qHashMulti passes; the second pass is seeded with the result of the first.
    seed = qHashMulti(seed, d.id, d.name, d.currency, d.timezone, d.locale, text(d.inviteCodeOwner), text(d.phone),
                      text(d.email), text(d.address), text(d.logoUrl), d.memberCount, d.vehicleCount);
    return qHashMulti(seed, d.slotConfig, d.workingHours, d.features, d.towingConfig, d.loyaltyConfig, d.ratingStats);
}

}  // namespace velmorant
