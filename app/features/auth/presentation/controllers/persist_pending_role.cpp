/*
 * Turns the role picked before signing in into a stored role, reading every value from the
 * container it is given rather than from a Ref, so it can run inside the auth and phone
 * controllers' coroutines.
 */
#include "features/auth/presentation/controllers/persist_pending_role.h"

#include "core/auth/pending_role.h"
#include "core/state/providers.h"
#include "features/auth/data/auth_repository.h"

namespace velmorant {

Task<> persistPendingRole(ProviderContainer* container) {
    const auto repository = container->read(authRepositoryProvider);
    const std::optional<bool> pending = container->read(pendingRoleProvider);
    const std::optional<QString> uid = repository->currentUid();
    // Both values are needed: the pending role says what to write, and the uid says whose document
    // it goes to.
    if (!pending || !uid) co_return;
    co_await repository->persistRole(*pending, *uid);
    container->notifier(pendingRoleProvider).clear();
}

}  // namespace velmorant
