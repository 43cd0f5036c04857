/*
 * Builds the application router: its redirect reads the notifier's splash flag and session on each
 * navigation, and the notifier's change signal refreshes it.
 */
#include "core/router/app_router_setup.h"

#include "core/router/resolve_redirect.h"

namespace velmorant {

std::unique_ptr<AppRouter> makeAppRouter(std::shared_ptr<RouterNotifier> notifier) {
    // Taken before the move below empties `notifier`.
    RouterNotifier* signal = notifier.get();
    auto redirect = [notifier = std::move(notifier)](const QString& path) {
        return resolveRedirect(notifier->splashPending(), path, notifier->session());
    };
    auto router = std::make_unique<AppRouter>(appRouteTable(), std::move(redirect));
    QObject::connect(signal, &RouterNotifier::changed, router.get(), &AppRouter::refresh);
    return router;
}

}  // namespace velmorant
