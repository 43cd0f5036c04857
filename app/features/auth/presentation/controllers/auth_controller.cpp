/*
 * Runs AuthController's actions by handing `perform` one coroutine per action, with the
 * repository, and where needed the push service, read from the providers at the moment the action
 * is called. The e-mail and Google sign-ins chain the repository call with persistPendingRole
 * inside one coroutine, so a failure of either step ends the action in the same way. Sign-out
 * first stops push delivery for the current uid and only then signs out. The helpers take shared
 * pointers and strings by value, so their own frames hold what they use while they wait.
 */
#include "features/auth/presentation/controllers/auth_controller.h"

#include "core/errors/map_failure.h"
#include "core/push/push_service.h"
#include "core/state/providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/controllers/persist_pending_role.h"

namespace velmorant {

const NotifierProvider<AuthController> authControllerProvider;

namespace {

// The actions as coroutines over values: the lambdas handed to `run` only start them, so nothing
// the actions use lives in a lambda's captures while they wait.
Task<> signInThenPersist(std::shared_ptr<AuthRepository> repository, ProviderContainer* container, QString email,
                         QString password) {
    // The role is written only after the sign-in has resolved, because persistPendingRole needs
    // the repository's current uid and does nothing without one.
    co_await repository->signInWithEmail(std::move(email), std::move(password));
    co_await persistPendingRole(container);
}

Task<> signUpThenPersist(std::shared_ptr<AuthRepository> repository, ProviderContainer* container, QString displayName,
                         QString email, QString password) {
    co_await repository->signUpWithEmail(std::move(displayName), std::move(email), std::move(password));
    co_await persistPendingRole(container);
}

Task<> googleThenPersist(std::shared_ptr<AuthRepository> repository, ProviderContainer* container) {
    co_await repository->signInWithGoogle();
    co_await persistPendingRole(container);
}

// With no current uid there is nobody to stop alerts for, so the sign-out below still runs.
Task<> stopAlertsThenSignOut(std::shared_ptr<AuthRepository> repository, std::shared_ptr<PushService> push) {
    if (const std::optional<QString> uid = repository->currentUid()) {
        try {
            co_await push->stop(*uid);
        } catch (...) {
            // The push service's failure is rethrown in the app's mapped form; this leaves the
            // coroutine before the sign-out is reached.
            rethrowMapped();
        }
    }
    co_await repository->signOut();
}

}  // namespace

Task<bool> AuthController::signIn(QString email, QString password) {
    // The repository is read now, when the action is called, not when the task later resumes.
    auto repository = ref().read(authRepositoryProvider);
    // A raw pointer, so the container must outlive the task: persistPendingRole reads providers
    // from it after the sign-in completes.
    ProviderContainer* container = &ref().container();
    return perform(signInThenPersist(repository, container, email, password));
}

Task<bool> AuthController::signUp(QString displayName, QString email, QString password) {
    auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    return perform(signUpThenPersist(repository, container, displayName, email, password));
}

Task<bool> AuthController::signInWithGoogle() {
    auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    return perform(googleThenPersist(repository, container));
}

// No pending role is written here, because a reset mail signs nobody in.
Task<bool> AuthController::sendPasswordReset(QString email) {
    auto repository = ref().read(authRepositoryProvider);
    return perform(repository->sendPasswordReset(email));
}

// Writes the role straight for the given uid, without going through the pending role.
Task<bool> AuthController::chooseRole(bool isStaff, QString uid) {
    auto repository = ref().read(authRepositoryProvider);
    return perform(repository->persistRole(isStaff, uid));
}

Task<bool> AuthController::signOut() {
    auto repository = ref().read(authRepositoryProvider);
    auto push = ref().read(pushServiceProvider);
    return perform(stopAlertsThenSignOut(repository, push));
}

}  // namespace velmorant
