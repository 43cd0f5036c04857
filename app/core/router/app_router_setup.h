#pragma once
#include "core/router/app_router.h"
#include "core/router/router_notifier.h"

#include <memory>

namespace velmorant {

// The application's router: every route of the table, the session redirect read from `notifier`
// on every navigation, and the notifier as its refresh signal. The router keeps the notifier.
std::unique_ptr<AppRouter> makeAppRouter(std::shared_ptr<RouterNotifier> notifier);

}  // namespace velmorant
