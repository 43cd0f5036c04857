#pragma once
#include "core/state/action_controller.h"
#include "features/vehicles/domain/dealership_preview.h"

#include <QString>
#include <optional>

namespace velmorant {

// The link flow's actions for the link screens and the owner home: finding a dealership by its
// customer code, the owner's request, and staff accepting or rejecting one. The service decides
// who may answer; only sending needs a signed-in user here.
class VehicleLinkController final : public ActionController {
public:
    // The dealership of the code; none on failure (the error, with the service's reason, is the state).
    Task<std::optional<DealershipPreview>> resolveCode(QString code);
    // Files a request for the plate with the owner's name and phone from their user document.
    Task<bool> sendRequest(DealershipPreview preview, QString plate);
    Task<bool> accept(QString requestId, QString vehicleId);
    Task<bool> reject(QString requestId);
};

extern const NotifierProvider<VehicleLinkController> vehicleLinkControllerProvider;

}  // namespace velmorant
