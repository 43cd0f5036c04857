#pragma once
#include "core/layout/adaptive_navigation.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "core/router/app_router_providers.h"

namespace velmorant::testing {

// Detail navigation goes through one navigator per process, which each app installs for its
// router; with two apps in one test process, the one in front installs its own.
class RouterNavigator final : public DetailNavigator {
public:
    explicit RouterNavigator(ProviderContainer& container) : container_(container) {}
    void openDetail(const QString& location, bool twoPane) override { router().openDetail(location, twoPane); }
    void popOr(const QString& location) override { router().popOr(location); }

private:
    AppRouter& router() const { return *container_.read(appRouterProvider); }
    ProviderContainer& container_;
};

}  // namespace velmorant::testing
