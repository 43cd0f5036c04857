/*
 * Runs the app's vehicle writes as controller actions. Each public method first checks who is
 * signed in, then hands a coroutine to runFor or perform from the ActionController base. The
 * coroutine reads the vehicle repository from the provider container only once it runs.
 */
#include "features/vehicles/presentation/controllers/vehicle_form_controller.h"

#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "features/vehicles/data/vehicle_providers.h"

namespace velmorant {

const NotifierProvider<VehicleFormController> vehicleFormControllerProvider;

namespace {

// The actions as coroutines over values, so nothing they use lives in a lambda's captures. They
// fetch their repository first, so a repository that cannot be made fails the action like any other.
Task<QString> createVehicleNow(ProviderContainer* container, QString dealershipId, QString uid, NewVehicle vehicle) {
    const auto repository = container->read(vehicleRepositoryProvider);
    co_return co_await repository->createVehicle(std::move(dealershipId), std::move(uid), std::move(vehicle));
}

Task<> saveNow(ProviderContainer* container, QString vehicleId, VehicleFormValues values) {
    const auto repository = container->read(vehicleRepositoryProvider);
    co_await repository->updateVehicle(std::move(vehicleId), std::move(values));
}

Task<> recordNow(ProviderContainer* container, qint64 km, QString uid, OdometerSource source, QString vehicleId) {
    const auto repository = container->read(vehicleRepositoryProvider);
    co_await repository->recordOdometer(km, std::move(uid), source, std::move(vehicleId));
}

template <typename T>
Task<T> answer(T value) {
    // A task that completes at once with the given value. It is returned when a check fails before
    // any action starts.
    co_return value;
}

}  // namespace

Task<std::optional<QString>> VehicleFormController::create(NewVehicle vehicle) {
    const SessionState session = ref().read(sessionProvider);
    // Only a staff session carries the dealership and uid that a new vehicle needs, so any other
    // session state is refused.
    const auto* staff = std::get_if<SessionStaff>(&session);
    if (!staff) {
        fail(std::make_exception_ptr(PermissionDeniedException()));
        return answer(std::optional<QString>());
    }
    ProviderContainer* container = &ref().container();
    // staff points into the local session, which ends when create returns. Its dealership id and
    // uid are therefore copied into the captures rather than referenced.
    return runFor([container, dealershipId = staff->dealershipId, uid = staff->uid, vehicle = std::move(vehicle)]() {
        return createVehicleNow(container, dealershipId, uid, vehicle);
    });
}

Task<bool> VehicleFormController::saveChanges(QString vehicleId, VehicleFormValues values) {
    return perform(saveNow(&ref().container(), std::move(vehicleId), std::move(values)));
}

Task<bool> VehicleFormController::recordOdometer(qint64 km, QString vehicleId, OdometerSource source) {
    // Only a signed-in uid is required here, not a staff session, so any signed-in user passes
    // this check whatever their role.
    const std::optional<QString> uid = ref().read(currentUidProvider);
    if (!uid) {
        fail(std::make_exception_ptr(PermissionDeniedException()));
        return answer(false);
    }
    return perform(recordNow(&ref().container(), km, *uid, source, std::move(vehicleId)));
}

}  // namespace velmorant
