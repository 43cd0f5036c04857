#pragma once
// Values the "More" hubs and their tiles show that higher features own, each in one provider declared
// here and defined where the app is assembled (app/root/hub_seams.cpp) from its owner's provider:
// unreadNotificationsCountProvider from the alerts' unreadNotificationsProvider,
// ownerVehiclesSummaryProvider from myVehiclesProvider, loyaltyPointsForDealershipProvider from the
// support feature's loyaltyPointsProvider.

#include "core/state/provider.h"

#include <QString>
#include <optional>

namespace velmorant {

// The signed-in user's unread alerts (unreadNotificationsProvider).
extern const Provider<qint64> unreadNotificationsCountProvider;

struct OwnerVehiclesSummary {
    qint64 count = 0;                          // 0 while the list has no value
    std::optional<QString> firstDealershipId;  // the dealership of the list's first vehicle
};
// The signed-in owner's vehicles, as the owner hub needs them.
extern const Provider<OwnerVehiclesSummary> ownerVehiclesSummaryProvider;

// The signed-in owner's points at a dealership (by id); 0 while they have no value or fail.
extern const Family<Provider<qint64>, QString> loyaltyPointsForDealershipProvider;

}  // namespace velmorant
