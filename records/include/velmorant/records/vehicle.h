#pragma once
// The stored words of a vehicle's type (a vehicle's "type" and a maintenance plan's "vehicleType"), of
// its owner link ("linkStatus") and of who logged a mileage reading (an odometer log's "source").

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

// The state of a vehicle's owner link ("linkStatus"), in declaration order.
enum class VehicleLinkStatus { linked, unlinked, pendingDealership };

inline constexpr StoredWords<VehicleLinkStatus, 3> kVehicleLinkStatusWords({{{VehicleLinkStatus::linked, "linked"},
                                                                             {VehicleLinkStatus::unlinked, "unlinked"},
                                                                             {VehicleLinkStatus::pendingDealership,
                                                                              "pending_dealership"}}});
inline constexpr std::array<VehicleLinkStatus, 3> kVehicleLinkStatuses = kVehicleLinkStatusWords.members();

// The word `linkStatus` is stored as.
constexpr std::string_view word(VehicleLinkStatus status) { return kVehicleLinkStatusWords.word(status); }

// Who logged a mileage reading: the dealership's staff or the vehicle's owner.
enum class OdometerSource { staff, owner };

inline constexpr StoredWords<OdometerSource, 2> kOdometerSourceWords({{{OdometerSource::staff, "staff"},
                                                                       {OdometerSource::owner, "owner"}}});

// The word `source` is stored as.
constexpr std::string_view word(OdometerSource source) { return kOdometerSourceWords.word(source); }

}  // namespace velmorant::records
