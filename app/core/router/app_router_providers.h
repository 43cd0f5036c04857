#pragma once
#include "core/router/router_providers.h"

namespace velmorant {

// The application's router notifier, following the session, and its one router.
extern const Provider<std::shared_ptr<RouterNotifier>> routerNotifierProvider;
extern const Provider<std::shared_ptr<AppRouter>> appRouterProvider;

}  // namespace velmorant
