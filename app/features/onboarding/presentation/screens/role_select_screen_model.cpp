/*
 * Routes the role choice by session state. A session waiting for a role gets the auth controller's
 * chooseRole with that session's uid. Any other session stores the choice as the pending role and
 * opens the sign-in route for it. busy and errors follow the auth controller.
 */
#include "features/onboarding/presentation/screens/role_select_screen_model.h"

#include "core/auth/pending_role.h"
#include "core/auth/session_providers.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/auth/presentation/controllers/auth_controller.h"

namespace velmorant {

void RoleSelectScreenModel::choose(bool isStaff) {
    guarded([&] {
        if (!container()) return;
        const SessionState session = container()->read(sessionProvider);
        if (const auto* needsRole = std::get_if<SessionNeedsRoleSelection>(&session)) {
            start(container()->notifier(authControllerProvider).chooseRole(isStaff, needsRole->uid));
            return;
        }
        container()->notifier(pendingRoleProvider).set(isStaff);
        // The query names the role; for example isStaff false opens "/login?as=owner".
        container()
            ->read(appRouterProvider)
            ->go(QStringLiteral("/login?as=") + (isStaff ? QStringLiteral("staff") : QStringLiteral("owner")));
    });
}

void RoleSelectScreenModel::update(Ref& ref) {
    busy_ = ref.watch(authControllerProvider).isLoading();
    listenForErrors(ref, authControllerProvider);
}

}  // namespace velmorant
