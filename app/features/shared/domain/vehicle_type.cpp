#include "features/shared/domain/vehicle_type.h"

namespace velmorant {

QString vehicleTypeValue(VehicleType type) {
    switch (type) {
    case VehicleType::auto_: return QStringLiteral("auto");
    case VehicleType::moto: return QStringLiteral("moto");
    case VehicleType::camion: return QStringLiteral("camion");
    case VehicleType::atv: return QStringLiteral("atv");
    case VehicleType::otro: return QStringLiteral("otro");
    }
    return QStringLiteral("otro");
}

VehicleType vehicleTypeFromValue(const QString& word) {
    for (VehicleType type : kVehicleTypes) {
        if (vehicleTypeValue(type) == word) return type;
    }
    return VehicleType::otro;
}

}  // namespace velmorant
