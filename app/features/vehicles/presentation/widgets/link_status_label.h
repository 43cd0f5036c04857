#pragma once
#include "features/vehicles/domain/vehicle_link_status.h"

#include <QString>

namespace velmorant {

class AppLocalizations;

// The shown name of a vehicle's link status in the language of `texts` ("Linked", "Sin vincular", …).
QString linkStatusLabel(const AppLocalizations& texts, VehicleLinkStatus status);

}  // namespace velmorant
