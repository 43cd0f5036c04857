#pragma once
// The link flow's server functions: finding a dealership by its customer code, and staff answering
// a request. Failures, also a result that cannot be read, leave as the AppException of mapFailure;
// the service's refusal reason (such as "DEALERSHIP_NOT_FOUND") travels in it.

#include "core/firebase/functions_client.h"
#include "core/utils/task.h"
#include "features/vehicles/domain/dealership_preview.h"

#include <memory>

namespace velmorant {

class VehicleLinkService {
public:
    explicit VehicleLinkService(std::shared_ptr<FunctionsClient> functions);

    // "resolveDealershipCode" with the code trimmed and in capitals.
    Task<DealershipPreview> resolveCode(QString code) const;
    // "acceptVehicleLink": links the request's owner to the vehicle.
    Task<> accept(QString requestId, QString vehicleId) const;
    // "rejectVehicleLink".
    Task<> reject(QString requestId) const;

private:
    // Calls a function and drops its result.
    Task<> call(QString name, QVariantMap data) const;

    std::shared_ptr<FunctionsClient> functions_;
};

}  // namespace velmorant
