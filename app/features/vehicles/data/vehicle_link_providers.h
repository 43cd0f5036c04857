#pragma once
// The link flow as providers: the repository and the function client (whole run), the staff
// dealership's pending requests and the signed-in owner's own (ended when unwatched).

#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/vehicles/data/vehicle_link_repository.h"
#include "features/vehicles/data/vehicle_link_service.h"

#include <memory>

namespace velmorant {

extern const Provider<std::shared_ptr<VehicleLinkRepository>> vehicleLinkRepositoryProvider;
extern const Provider<std::shared_ptr<VehicleLinkService>> vehicleLinkServiceProvider;
// The staff session's pending requests, newest first; any other session is the error state.
extern const StreamProvider<QList<VehicleLinkRequest>> pendingLinkRequestsProvider;
// The signed-in owner's pending requests; one empty list, without a query, while nobody is signed in.
extern const StreamProvider<QList<VehicleLinkRequest>> myLinkRequestsProvider;

}  // namespace velmorant
