/*
 * Lets any onboarding page start the auth controller's sign-out, and passes that controller to
 * listenForErrors so its failures reach the page.
 */
#include "features/onboarding/presentation/screens/onboarding_scaffold_model.h"

#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/auth/presentation/controllers/auth_controller.h"

namespace velmorant {

void OnboardingScaffoldModel::signOut() {
    guarded([&] {
        if (container()) start(container()->notifier(authControllerProvider).signOut());
    });
}

void OnboardingScaffoldModel::update(Ref& ref) { listenForErrors(ref, authControllerProvider); }

}  // namespace velmorant
