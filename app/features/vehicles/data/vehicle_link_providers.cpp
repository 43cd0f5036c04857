/*
 * Wires the link request repository and the server-function client into the provider graph, and
 * exposes two live lists of pending link requests. Both list providers obtain the repository by
 * watching vehicleLinkRepositoryProvider. The staff list takes its dealership id from
 * staffDealershipStream, while the owner list is keyed on the signed-in uid.
 */
#include "features/vehicles/data/vehicle_link_providers.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_dealership_stream.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/state/providers.h"

namespace velmorant {

const Provider<std::shared_ptr<VehicleLinkRepository>> vehicleLinkRepositoryProvider([](Ref& ref) {
    return std::make_shared<VehicleLinkRepository>(ref.watch(firestoreProvider));
});

const Provider<std::shared_ptr<VehicleLinkService>> vehicleLinkServiceProvider([](Ref& ref) {
    return std::make_shared<VehicleLinkService>(ref.watch(functionsClientProvider));
});

const StreamProvider<QList<VehicleLinkRequest>> pendingLinkRequestsProvider(
    [](Ref& ref) {
        // The lambda receives the staff dealership's id from staffDealershipStream and only turns
        // it into the repository's pending query; what other sessions get is left to that helper.
        return staffDealershipStream<QList<VehicleLinkRequest>>(
            ref, [&](const QString& id) { return ref.watch(vehicleLinkRepositoryProvider)->watchPending(id); });
    },
    AutoDispose::yes);

const StreamProvider<QList<VehicleLinkRequest>> myLinkRequestsProvider(
    [](Ref& ref) -> Stream<QList<VehicleLinkRequest>> {
        const std::optional<QString> uid = ref.watch(currentUidProvider);
        // With no uid, a stream of one empty list replaces the query, so the owner screen shows no
        // requests instead of waiting.
        if (!uid) return Stream<QList<VehicleLinkRequest>>::just({});
        return ref.watch(vehicleLinkRepositoryProvider)->watchMine(*uid);
    },
    AutoDispose::yes);

}  // namespace velmorant
