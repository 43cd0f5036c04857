/*
 * Builds the hub's providers from other features' data: the unread notification count, a summary
 * of the owner's vehicles, and the signed-in user's loyalty points per dealership. Each is
 * auto-disposed and falls back to zero or a default summary when data is missing.
 */
#include "features/dealership/presentation/widgets/hub_seams.h"

#include "core/auth/session_providers.h"
#include "core/state/providers.h"
#include "features/notifications/data/notification_providers.h"
#include "features/support/data/support_providers.h"
#include "features/vehicles/data/vehicle_providers.h"

namespace velmorant {

const Provider<qint64> unreadNotificationsCountProvider(
    [](Ref& ref) { return qint64(ref.watch(unreadNotificationsProvider)); }, AutoDispose::yes);

const Provider<OwnerVehiclesSummary> ownerVehiclesSummaryProvider(
    [](Ref& ref) {
        const AsyncValue<QList<Vehicle>> vehicles = ref.watch(myVehiclesProvider);
        OwnerVehiclesSummary summary;
        // When valueOrNull gives nothing, the summary stays default-constructed. Otherwise the
        // first vehicle's dealership is the one reported.
        if (const auto list = vehicles.valueOrNull()) {
            summary.count = list->size();
            if (!list->isEmpty()) summary.firstDealershipId = list->front().dealershipId;
        }
        return summary;
    },
    AutoDispose::yes);

const Family<Provider<qint64>, QString> loyaltyPointsForDealershipProvider = Provider<qint64>::family<QString>(
    [](Ref& ref, const QString& dealershipId) {
        const std::optional<QString> uid = ref.watch(currentUidProvider);
        // When signed out the result is 0, and the loyalty provider is not watched.
        if (!uid) return qint64(0);
        const AsyncValue<qint64> points = ref.watch(loyaltyPointsProvider(LoyaltyAccountKey{dealershipId, *uid}));
        const qint64* value = points.valueOrNull();
        // Missing points read as 0, so they look the same as an account with no points.
        return value ? *value : qint64(0);
    },
    AutoDispose::yes);

}  // namespace velmorant
