/*
 * Exposes vehicles to the rest of the app as providers. They cover a repository over the store
 * client, one live vehicle keyed by id, the staff dealership's register and the signed-in owner's
 * list. Each stream provider reaches the repository by watching vehicleRepositoryProvider and is
 * created with AutoDispose::yes.
 */
#include "features/vehicles/data/vehicle_providers.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_dealership_stream.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"

namespace velmorant {

const Provider<std::shared_ptr<VehicleRepository>> vehicleRepositoryProvider([](Ref& ref) {
    return std::make_shared<VehicleRepository>(ref.watch(firestoreProvider));
});

// A family keyed by the vehicle id, so each id gets its own provider and its own document stream.
const Family<StreamProvider<std::optional<Vehicle>>, QString> vehicleProvider =
    StreamProvider<std::optional<Vehicle>>::family<QString>(
        [](Ref& ref, const QString& id) { return ref.watch(vehicleRepositoryProvider)->watchVehicle(id); },
        AutoDispose::yes);

const StreamProvider<QList<Vehicle>> dealershipVehiclesProvider(
    [](Ref& ref) {
        // The register query is built from the id that staffDealershipStream supplies, so it is
        // only made for the staff session's own dealership.
        return staffDealershipStream<QList<Vehicle>>(
            ref, [&](const QString& id) { return ref.watch(vehicleRepositoryProvider)->watchByDealership(id); });
    },
    AutoDispose::yes);

const StreamProvider<QList<Vehicle>> myVehiclesProvider(
    [](Ref& ref) -> Stream<QList<Vehicle>> {
        const std::optional<QString> uid = ref.watch(currentUidProvider);
        // Without a uid no query is started; the stream yields a single empty list.
        if (!uid) return Stream<QList<Vehicle>>::just({});
        return ref.watch(vehicleRepositoryProvider)->watchByOwner(*uid);
    },
    AutoDispose::yes);

}  // namespace velmorant
