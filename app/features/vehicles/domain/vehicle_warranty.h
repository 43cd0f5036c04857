#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// A vehicle's warranty terms (the vehicle document's "warranty" map).
struct VehicleWarranty {
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<qint64> kmLimit;  // mileage up to which the warranty holds
    std::optional<QString> notes;

    // None for none; a map is read even when it holds none of the four keys. Throws
    // DocumentTypeError for a value of the wrong kind.
    static std::optional<VehicleWarranty> fromMap(const std::optional<QVariantMap>& map);
    // All four keys, absent values as explicit nulls, dates as timestamps.
    QVariantMap toMap() const;
    // Whether a start, an end or a mileage limit is set: notes alone are not stored.
    bool hasTerms() const { return startDate || endDate || kmLimit; }

    QString toString() const;
    bool operator==(const VehicleWarranty&) const = default;
};

size_t qHash(const VehicleWarranty& warranty, size_t seed = 0);

}  // namespace velmorant
