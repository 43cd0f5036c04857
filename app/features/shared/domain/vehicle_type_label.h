#pragma once
#include "features/shared/domain/vehicle_type.h"

#include <QString>

namespace velmorant {

class AppLocalizations;

// The shown name of a vehicle type in the language of `texts` ("Car", "Automóvil", "Carro").
QString vehicleTypeLabel(const AppLocalizations& texts, VehicleType type);
// The outlined icon of a vehicle type, by its ligature name ("directions_car", …).
QString vehicleTypeIcon(VehicleType type);

}  // namespace velmorant
