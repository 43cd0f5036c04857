#include "features/auth/presentation/controllers/auth_controller.h"

#include "core/errors/map_failure.h"
#include "core/push/push_service.h"
#include "core/state/providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/controllers/persist_pending_role.h"

namespace velmorant {

const NotifierProvider<AuthController> authControllerProvider;

Task<bool> AuthController::signIn(QString email, QString password) {
    auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    return run([repository, container, email, password]() -> Task<> {
        co_await repository->signInWithEmail(email, password);
        co_await persistPendingRole(container);
    });
}

Task<bool> AuthController::signUp(QString displayName, QString email, QString password) {
    auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    return run([repository, container, displayName, email, password]() -> Task<> {
        co_await repository->signUpWithEmail(displayName, email, password);
        co_await persistPendingRole(container);
    });
}

Task<bool> AuthController::signInWithGoogle() {
    auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    return run([repository, container]() -> Task<> {
        co_await repository->signInWithGoogle();
        co_await persistPendingRole(container);
    });
}

Task<bool> AuthController::sendPasswordReset(QString email) {
    auto repository = ref().read(authRepositoryProvider);
    return run([repository, email]() -> Task<> { co_await repository->sendPasswordReset(email); });
}

Task<bool> AuthController::chooseRole(bool isStaff, QString uid) {
    auto repository = ref().read(authRepositoryProvider);
    return run([repository, isStaff, uid]() -> Task<> { co_await repository->persistRole(isStaff, uid); });
}

Task<bool> AuthController::signOut() {
    auto repository = ref().read(authRepositoryProvider);
    auto push = ref().read(pushServiceProvider);
    return run([repository, push]() -> Task<> {
        if (const std::optional<QString> uid = repository->currentUid()) {
            try {
                co_await push->stop(*uid);
            } catch (...) {
                rethrowMapped();
            }
        }
        co_await repository->signOut();
    });
}

}  // namespace velmorant
