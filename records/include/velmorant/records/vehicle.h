#pragma once
// The stored words of a vehicle's type: a vehicle's "type" and a maintenance plan's "vehicleType".

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// The kind of a vehicle. `auto_` is stored as "auto" (the word is reserved in C++).
enum class VehicleType { auto_, moto, camion, atv, otro };

// In the order of every type list.
inline constexpr StoredWords<VehicleType, 5> kVehicleTypeWords({{{VehicleType::auto_, "auto"},
                                                                 {VehicleType::moto, "moto"},
                                                                 {VehicleType::camion, "camion"},
                                                                 {VehicleType::atv, "atv"},
                                                                 {VehicleType::otro, "otro"}}});
inline constexpr std::array<VehicleType, 5> kVehicleTypes = kVehicleTypeWords.members();

// The word `type` is stored as.
constexpr std::string_view word(VehicleType type) { return kVehicleTypeWords.word(type); }

}  // namespace velmorant::records
