#pragma once
#include "features/dealership/domain/dealership_features.h"
#include "features/dealership/domain/loyalty_config.h"
#include "features/dealership/domain/rating_stats.h"
#include "features/dealership/domain/slot_config.h"
#include "features/dealership/domain/time_range.h"
#include "features/dealership/domain/towing_config.h"

#include <QString>
#include <optional>

namespace velmorant {

// One workshop as every part of the app sees it. Every field has a default, so a document that
// lacks any field, or a whole sub-map, still gives a complete record.
struct Dealership {
    QString id;
    QString name;
    QString currency = QStringLiteral("USD");
    QString timezone = QStringLiteral("America/Mexico_City");  // stored only, never applied
    QString locale = QStringLiteral("es");
    std::optional<QString> inviteCodeOwner;  // the customer code owners enter
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> logoUrl;
    qint64 memberCount = 0;
    qint64 vehicleCount = 0;
    SlotConfig slotConfig;
    WorkingHours workingHours;
    DealershipFeatures features;
    TowingConfig towingConfig;
    LoyaltyConfig loyaltyConfig;
    RatingStats ratingStats;

    // From a document of "dealerships"; none as data reads as an empty document. Throws
    // DocumentTypeError for a value of the wrong kind.
    static Dealership fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    // The opening ranges of one weekday key; empty when closed.
    QList<TimeRange> rangesFor(const QString& weekdayKey) const { return workingHours.value(weekdayKey); }

    QString toString() const;
    bool operator==(const Dealership&) const = default;
};

size_t qHash(const Dealership& dealership, size_t seed = 0);

}  // namespace velmorant
