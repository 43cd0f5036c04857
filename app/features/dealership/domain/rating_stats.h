#pragma once
#include <QVariantMap>
#include <optional>

namespace velmorant {

// Rating totals, kept by the server; the app only reads them.
struct RatingStats {
    qint64 count = 0;
    qint64 sum = 0;

    static RatingStats fromMap(const std::optional<QVariantMap>& map);
    QString toString() const;
    bool operator==(const RatingStats&) const = default;
};

size_t qHash(const RatingStats& stats, size_t seed = 0);

}  // namespace velmorant
