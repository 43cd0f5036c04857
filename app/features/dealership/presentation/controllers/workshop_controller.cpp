/*
 * Runs the dealership administration's actions through ActionController. Each public method reads
 * its repository or service from the provider container and copies its arguments into a lambda. It
 * then hands a coroutine to perform or runFor, which turn it into the result task.
 * Dealership-scoped actions go through runForDealership, which takes the dealership id from the
 * staff session at the moment of the call. createInvite and assignPlan skip that step.
 */
#include "features/dealership/presentation/controllers/workshop_controller.h"

#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "features/dealership/data/invite_service.h"
#include "features/dealership/data/workshop_repository.h"

namespace velmorant {

const NotifierProvider<WorkshopController> workshopControllerProvider;

namespace {

// A task that has already finished with false, for the cases where a refusal must still be
// returned as a Task.
Task<bool> refused() { co_return false; }

// The action as a coroutine over values, so nothing it uses lives in a lambda's captures.
Task<> runAction(WorkshopController::DealershipAction action, QString dealershipId) {
    // The action and the id are moved into the coroutine frame, so the lambda's copied repository
    // and arguments stay alive until the repository call finishes.
    co_await action(std::move(dealershipId));
}

// Taking the shared_ptr by value keeps the service alive across the suspension.
Task<QString> invite(std::shared_ptr<InviteService> service, StaffRole role) {
    co_return co_await service->createInvite(role);
}

Task<> assign(std::shared_ptr<WorkshopRepository> repository, std::optional<QString> planId, QString vehicleId) {
    co_await repository->assignPlan(std::move(planId), std::move(vehicleId));
}

}  // namespace

Task<bool> WorkshopController::runForDealership(DealershipAction action) {
    // The session is read once, not watched, so a later session change does not rerun the action.
    const SessionState session = ref().read(sessionProvider);
    const auto* staff = std::get_if<SessionStaff>(&session);
    if (!staff) {
        // The error goes to fail directly, bypassing perform, so no loading state is ever entered.
        fail(std::make_exception_ptr(PermissionDeniedException()));
        return refused();
    }
    // Only the staff session's dealership id reaches the action; callers never pass one.
    return perform(runAction(std::move(action), staff->dealershipId));
}

Task<bool> WorkshopController::saveProfile(QString address, QString email, QString name, QString phone) {
    auto repository = ref().read(workshopRepositoryProvider);
    return runForDealership([repository, address, email, name, phone](QString id) {
        // The repository takes the dealership id second here, unlike the parameter order of
        // saveProfile.
        return repository->saveProfile(address, id, email, name, phone);
    });
}

Task<bool> WorkshopController::saveWorkingHours(WorkingHours hours) {
    auto repository = ref().read(workshopRepositoryProvider);
    return runForDealership([repository, hours](QString id) { return repository->saveWorkingHours(id, hours); });
}

Task<bool> WorkshopController::saveSlotConfig(SlotConfig config) {
    auto repository = ref().read(workshopRepositoryProvider);
    // saveSlotConfig takes the config first and the id second.
    return runForDealership([repository, config](QString id) { return repository->saveSlotConfig(config, id); });
}

Task<bool> WorkshopController::saveFeatures(DealershipFeatures features, LoyaltyConfig loyalty, TowingConfig towing) {
    auto repository = ref().read(workshopRepositoryProvider);
    return runForDealership([repository, features, loyalty, towing](QString id) {
        return repository->saveFeatures(id, features, loyalty, towing);
    });
}

Task<bool> WorkshopController::savePlan(QList<MaintenanceInterval> intervals, QString name,
                                        std::optional<QString> planId, VehicleType type) {
    auto repository = ref().read(workshopRepositoryProvider);
    return runForDealership([repository, intervals, name, planId, type](QString id) {
        // A planId of none is passed through to savePlan unchanged.
        return repository->savePlan(id, intervals, name, planId, type);
    });
}

Task<bool> WorkshopController::deletePlan(QString planId) {
    auto repository = ref().read(workshopRepositoryProvider);
    return runForDealership([repository, planId](QString id) { return repository->deletePlan(id, planId); });
}

Task<bool> WorkshopController::setMemberActive(QString uid) {
    auto repository = ref().read(workshopRepositoryProvider);
    return runForDealership([repository, uid](QString id) { return repository->setMemberActive(id, uid); });
}

Task<std::optional<QString>> WorkshopController::createInvite(StaffRole role) {
    auto service = ref().read(inviteServiceProvider);
    // runFor gives the invite code, or none when the action fails.
    return runFor([service, role] { return invite(service, role); });
}

Task<bool> WorkshopController::assignPlan(std::optional<QString> planId, QString vehicleId) {
    // Anything thrown while reading the repository or starting the action is reported through fail
    // and answered with false, rather than thrown to the caller.
    try {
        return perform(assign(ref().read(workshopRepositoryProvider), std::move(planId), std::move(vehicleId)));
    } catch (...) {
        fail(std::current_exception());
        return refused();
    }
}

}  // namespace velmorant
