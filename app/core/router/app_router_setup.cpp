#include "core/router/app_router_setup.h"

#include "core/router/resolve_redirect.h"

namespace velmorant {

std::unique_ptr<AppRouter> makeAppRouter(RouterNotifier& notifier) {
    auto redirect = [&notifier](const QString& path) {
        return resolveRedirect(notifier.splashPending(), path, notifier.session());
    };
    auto router = std::make_unique<AppRouter>(appRouteTable(), redirect);
    QObject::connect(&notifier, &RouterNotifier::changed, router.get(), &AppRouter::refresh);
    return router;
}

}  // namespace velmorant
