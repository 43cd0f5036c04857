#include "features/dealership/presentation/widgets/hub_seams.h"

#include "core/state/providers.h"
#include "features/notifications/data/notification_providers.h"
#include "features/vehicles/data/vehicle_providers.h"

namespace velmorant {

const Provider<qint64> unreadNotificationsCountProvider(
    [](Ref& ref) { return qint64(ref.watch(unreadNotificationsProvider)); }, AutoDispose::yes);

const Provider<OwnerVehiclesSummary> ownerVehiclesSummaryProvider(
    [](Ref& ref) {
        const AsyncValue<QList<Vehicle>> vehicles = ref.watch(myVehiclesProvider);
        OwnerVehiclesSummary summary;
        if (const auto list = vehicles.valueOrNull()) {
            summary.count = list->size();
            if (!list->isEmpty()) summary.firstDealershipId = list->front().dealershipId;
        }
        return summary;
    },
    AutoDispose::yes);

// Stand-in until the support feature lands and fills it from loyaltyPointsProvider.
const Family<Provider<qint64>, QString> loyaltyPointsForDealershipProvider =
    Provider<qint64>::family<QString>([](Ref&, const QString&) { return qint64(0); }, AutoDispose::yes);

}  // namespace velmorant
