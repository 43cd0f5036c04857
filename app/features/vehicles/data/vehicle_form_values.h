#pragma once
#include "features/shared/domain/vehicle_type.h"
#include "features/vehicles/domain/vehicle_warranty.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmorant {

// The fields of the vehicle form as typed: the texts are raw, the repository trims and normalises.
struct VehicleFormValues {
    QString brand;
    QString color;
    QString model;
    QString ownerName;
    QString ownerPhone;
    QString plate;
    std::optional<QDateTime> purchaseDate;
    VehicleType type = VehicleType::auto_;
    std::optional<VehicleWarranty> warranty;
    std::optional<qint64> year;
};

// A vehicle staff register: the form's fields plus what only registering sets.
struct NewVehicle {
    VehicleFormValues form;
    QString vin;
    qint64 currentKm = 0;
};

}  // namespace velmorant
