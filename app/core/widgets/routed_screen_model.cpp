/*
 * Reads the router from the model's provider scope. It gives null when the model has no scope yet
 * or when the read fails.
 */
#include "core/widgets/routed_screen_model.h"

#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"

namespace velmorant {

AppRouter* RoutedScreenModel::router() const {
    return guardedOr<AppRouter*>(nullptr, [&]() -> AppRouter* {
        if (!container()) return nullptr;
        return container()->read(appRouterProvider).get();
    });
}

}  // namespace velmorant
