#pragma once
#include "features/shared/domain/vehicle_type.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// One service interval: due at whichever of its distance or time comes first; 0 means not used.
struct MaintenanceInterval {
    qint64 km = 0;
    qint64 months = 0;
    std::optional<QMap<QString, QString>> label;  // per-language label, kept and written back unchanged

    bool isEmpty() const { return km <= 0 && months <= 0; }

    static MaintenanceInterval fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    QString toString() const;
    bool operator==(const MaintenanceInterval&) const = default;
};

struct MaintenancePlan {
    QString id;
    QString name;
    VehicleType vehicleType = VehicleType::otro;
    QList<MaintenanceInterval> intervals;  // in stored order

    static MaintenancePlan fromDoc(const QString& id, const std::optional<QVariantMap>& data);
    QString toString() const;
    bool operator==(const MaintenancePlan&) const = default;
};

size_t qHash(const MaintenanceInterval& interval, size_t seed = 0);
size_t qHash(const MaintenancePlan& plan, size_t seed = 0);

}  // namespace velmorant
