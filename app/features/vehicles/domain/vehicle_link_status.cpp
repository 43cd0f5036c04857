#include "features/vehicles/domain/vehicle_link_status.h"

namespace velmorant {

QString vehicleLinkStatusValue(VehicleLinkStatus status) {
    switch (status) {
    case VehicleLinkStatus::linked: return QStringLiteral("linked");
    case VehicleLinkStatus::unlinked: return QStringLiteral("unlinked");
    case VehicleLinkStatus::pendingDealership: return QStringLiteral("pending_dealership");
    }
    return QStringLiteral("unlinked");
}

VehicleLinkStatus vehicleLinkStatusFromValue(const QString& word) {
    for (VehicleLinkStatus status : kVehicleLinkStatuses) {
        if (vehicleLinkStatusValue(status) == word) return status;
    }
    return VehicleLinkStatus::unlinked;
}

}  // namespace velmorant
