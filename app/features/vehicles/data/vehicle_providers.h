#pragma once
// How the app reaches vehicles: the repository, one vehicle by id, the staff member's register and
// the signed-in owner's vehicles. All but the repository end their queries when nobody watches them.

#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/vehicles/data/vehicle_repository.h"

#include <QList>
#include <memory>
#include <optional>

namespace velmorant {

// The repository on the store client of the run.
extern const Provider<std::shared_ptr<VehicleRepository>> vehicleRepositoryProvider;
// One vehicle by id; none while it does not exist.
extern const Family<StreamProvider<std::optional<Vehicle>>, QString> vehicleProvider;
// The staff session's dealership register (the 200 most recently written vehicles); any other
// session puts it in the error state of the dealership id.
extern const StreamProvider<QList<Vehicle>> dealershipVehiclesProvider;
// The signed-in user's vehicles; one empty list, without a query, while nobody is signed in.
extern const StreamProvider<QList<Vehicle>> myVehiclesProvider;

}  // namespace velmorant
