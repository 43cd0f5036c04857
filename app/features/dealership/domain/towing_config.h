#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

struct TowingConfig {
    bool available = false;
    std::optional<QString> phone;
    qint64 radiusKm = 25;

    static TowingConfig fromMap(const std::optional<QVariantMap>& map);
    QVariantMap toMap() const;  // a missing phone is written as an explicit null
    QString toString() const;
    bool operator==(const TowingConfig&) const = default;
};

size_t qHash(const TowingConfig& config, size_t seed = 0);

}  // namespace velmorant
