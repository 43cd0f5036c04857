#pragma once
#include "core/router/router_providers.h"
#include "core/shell/shell_seams.h"

namespace velmorant {

// The application's router notifier and router, following the session.
inline const auto routerNotifierProvider = routerNotifierProviderFor(sessionSeamProvider);
inline const auto appRouterProvider = appRouterProviderFor(routerNotifierProvider);

}  // namespace velmorant
