#pragma once
#include <QString>
#include <array>

namespace velmorant {

// The state of a vehicle's owner link, in declaration order. Stored as "linked", "unlinked" and
// "pending_dealership".
enum class VehicleLinkStatus { linked, unlinked, pendingDealership };

inline constexpr std::array<VehicleLinkStatus, 3> kVehicleLinkStatuses = {
    VehicleLinkStatus::linked, VehicleLinkStatus::unlinked, VehicleLinkStatus::pendingDealership};

QString vehicleLinkStatusValue(VehicleLinkStatus status);
// The status whose stored word equals `word` exactly; `unlinked` for anything else.
VehicleLinkStatus vehicleLinkStatusFromValue(const QString& word);

}  // namespace velmorant
