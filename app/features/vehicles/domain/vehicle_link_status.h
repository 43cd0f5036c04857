#pragma once
#include <QString>
#include <velmorant/records/vehicle.h>

namespace velmorant {

// The state of a vehicle's owner link and its stored words, as the service checks them.
using records::kVehicleLinkStatuses;
using records::VehicleLinkStatus;

QString vehicleLinkStatusValue(VehicleLinkStatus status);
// The status whose stored word equals `word` exactly; `unlinked` for anything else.
VehicleLinkStatus vehicleLinkStatusFromValue(const QString& word);

}  // namespace velmorant
