/*
 * Declares the dealership's feature switches with their defaults, and the hash that the
 * dealership's own qHash combines.
 */
#pragma once
#include <QVariantMap>
#include <optional>

namespace velmorant {

// Feature switches of a dealership.
struct DealershipFeatures {
    // Off by default; featuresChanges copies this flag into the towing config's available flag.
    bool towing = false;
    bool loyalty = false;
    bool ratings = true;
    bool inspections = true;
    bool faultReports = true;

    static DealershipFeatures fromMap(const std::optional<QVariantMap>& map);
    QVariantMap toMap() const;
    QString toString() const;
    bool operator==(const DealershipFeatures&) const = default;
};

size_t qHash(const DealershipFeatures& features, size_t seed = 0);

}  // namespace velmorant
