/*
 * Builds the provider for the router notifier from a session provider and the provider for the
 * router from the notifier provider. The notifier takes the session once and then follows it
 * through a listener. The router is built around whichever notifier the watched provider yields.
 */
#include "core/router/router_providers.h"

#include "core/platform/engine_binding.h"
#include "core/router/app_router_setup.h"
#include "core/state/providers.h"

namespace velmorant {

Provider<std::shared_ptr<RouterNotifier>> routerNotifierProviderFor(const ProviderOf<SessionState>& session,
                                                                    int splashMilliseconds) {
    return Provider<std::shared_ptr<RouterNotifier>>([session, splashMilliseconds](Ref& ref) {
        // The session is read rather than watched, so its changes do not recreate the notifier;
        // the listener below forwards them.
        auto notifier = std::make_shared<RouterNotifier>(ref.read(session), splashMilliseconds);
        // Weak: the router may keep the notifier after this state is gone, but then it follows nothing.
        ref.listen(session, [weak = std::weak_ptr<RouterNotifier>(notifier)](const std::optional<SessionState>&,
                                                                             const SessionState& next) {
            if (const auto alive = weak.lock()) alive->setSession(next);
        });
        // Arms the splash timer on the engine's window; with a null window nothing is armed here.
        notifier->startAfterNextFrame(EngineBinding::ensureInitialized().window());
        return notifier;
    });
}

Provider<std::shared_ptr<AppRouter>> appRouterProviderFor(const ProviderOf<std::shared_ptr<RouterNotifier>>& notifier) {
    return Provider<std::shared_ptr<AppRouter>>(
        [notifier](Ref& ref) { return std::shared_ptr<AppRouter>(makeAppRouter(ref.watch(notifier))); });
}

}  // namespace velmorant
