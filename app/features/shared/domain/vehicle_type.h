#pragma once
#include <QString>
#include <array>

namespace velmorant {

// The kind of a vehicle, in the order of every type list in the app. `auto_` is stored as "auto"
// (the word is reserved in C++).
enum class VehicleType { auto_, moto, camion, atv, otro };

inline constexpr std::array<VehicleType, 5> kVehicleTypes = {VehicleType::auto_, VehicleType::moto,
                                                             VehicleType::camion, VehicleType::atv, VehicleType::otro};

QString vehicleTypeValue(VehicleType type);
// The type whose stored word equals `word` exactly; `otro` for anything else.
VehicleType vehicleTypeFromValue(const QString& word);

}  // namespace velmorant
