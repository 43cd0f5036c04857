#pragma once
#include <QString>
#include <velmorant/records/vehicle.h>

namespace velmorant {

// The kind of a vehicle and its stored words, as the service checks them.
using records::kVehicleTypes;
using records::VehicleType;

QString vehicleTypeValue(VehicleType type);
// The type whose stored word equals `word` exactly; `otro` for anything else.
VehicleType vehicleTypeFromValue(const QString& word);

}  // namespace velmorant
