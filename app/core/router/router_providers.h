#pragma once
#include "core/auth/session_state.h"
#include "core/router/app_router.h"
#include "core/router/router_notifier.h"
#include "core/state/provider.h"

#include <memory>

namespace velmorant {

// The router's notifier for the session that `session` holds: it reads the session once, follows
// its changes, and starts the splash timer at the end of the window's next frame.
Provider<std::shared_ptr<RouterNotifier>> routerNotifierProviderFor(
    const ProviderOf<SessionState>& session, int splashMilliseconds = RouterNotifier::kSplashMilliseconds);

// The application's one router, redirected by the notifier `notifier` holds.
Provider<std::shared_ptr<AppRouter>> appRouterProviderFor(const ProviderOf<std::shared_ptr<RouterNotifier>>& notifier);

}  // namespace velmorant
