#pragma once
#include "features/shared/domain/vehicle_type.h"
#include "features/vehicles/domain/next_service.h"
#include "features/vehicles/domain/vehicle_link_status.h"
#include "features/vehicles/domain/vehicle_warranty.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// One vehicle of a dealership's register (a document of "vehicles"). Read only: the app writes
// vehicles through the repository, and the server keeps the owner link, the mileage after a
// logged reading and the service fields. A gadget, so navigation extras and QML can carry it.
struct Vehicle {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString dealershipId MEMBER dealershipId CONSTANT)
    Q_PROPERTY(QString vin MEMBER vin CONSTANT)
    Q_PROPERTY(QString plate MEMBER plate CONSTANT)
    Q_PROPERTY(QString brand MEMBER brand CONSTANT)
    Q_PROPERTY(QString model MEMBER model CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(qint64 currentKm MEMBER currentKm CONSTANT)
    Q_PROPERTY(QString typeValue READ typeValue CONSTANT)
    Q_PROPERTY(QString linkStatusValue READ linkStatusValue CONSTANT)

public:
    QString id;
    QString dealershipId;
    QString vin;    // stored upper-case
    QString plate;  // stored normalised: capitals and digits only
    QString brand;
    QString model;
    VehicleType type = VehicleType::otro;
    VehicleLinkStatus linkStatus = VehicleLinkStatus::unlinked;
    qint64 currentKm = 0;
    std::optional<qint64> year;
    std::optional<QString> color;
    std::optional<QString> ownerUid;
    std::optional<QString> ownerName;
    std::optional<QString> ownerPhone;
    std::optional<QDateTime> currentKmAt;
    std::optional<QDateTime> purchaseDate;
    std::optional<QDateTime> lastServiceAt;
    std::optional<qint64> lastServiceKm;
    std::optional<QString> maintenancePlanId;
    std::optional<VehicleWarranty> warranty;
    std::optional<NextService> nextService;
    QStringList photos;  // photo addresses
    std::optional<QDateTime> updatedAt;

    // From a document of "vehicles"; none as data reads as an empty document. Texts are taken as
    // stored, numbers truncated toward zero, photo entries that are not texts dropped. Throws
    // DocumentTypeError for a value of the wrong kind or a number without a whole value.
    static Vehicle fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    // Make and model joined by a blank, trimmed: the label other records copy.
    QString displayName() const;
    QString typeValue() const { return vehicleTypeValue(type); }
    QString linkStatusValue() const { return vehicleLinkStatusValue(linkStatus); }

    QString toString() const;
    bool operator==(const Vehicle&) const = default;
};

size_t qHash(const Vehicle& vehicle, size_t seed = 0);

}  // namespace velmorant

Q_DECLARE_METATYPE(velmorant::Vehicle)
