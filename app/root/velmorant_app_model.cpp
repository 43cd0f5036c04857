/*
 * Backs the root QML element. It follows the router provider, the theme mode and the pending
 * route, and it emits changed when the language switches so the title is read again. Each update
 * builds a new detail navigator only when the router instance changes, recomputes dark, and
 * listens for pending routes. A pending route is cleared at once and opened on a later event-loop
 * turn.
 */
#include "root/velmorant_app_model.h"

#include "core/l10n/localization_scope.h"
#include "core/layout/adaptive_navigation.h"
#include "core/state/providers.h"
#include "core/theme/theme_mode_controller.h"
#include "core/utils/guarded.h"
#include "root/app_router_provider.h"
#include "root/pending_route.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

namespace velmorant {

// Detail navigation of the lists goes through the application's router.
class RouterDetailNavigator final : public DetailNavigator {
public:
    explicit RouterDetailNavigator(AppRouter& router) : router_(router) {}
    void openDetail(const QString& location, bool twoPane) override { router_.openDetail(location, twoPane); }
    void popOr(const QString& location) override { router_.popOr(location); }

private:
    AppRouter& router_;
};

// QColor lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
bool systemPrefersDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

VelmorantAppModel::VelmorantAppModel(QObject* parent) : ScreenModel(parent) {
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, &ScreenModel::changed);
}

VelmorantAppModel::~VelmorantAppModel() {
    // Passes nullptr before the unique_ptr frees the navigator that was handed out.
    if (detailNavigator_) setDetailNavigator(nullptr);
}

QString VelmorantAppModel::title() const { return LocalizationScope::instance().texts().appTitle(); }

void VelmorantAppModel::update(Ref& ref) {
    std::shared_ptr<AppRouter> router = ref.watch(appRouterProvider);
    // Routers are compared by pointer. The navigator holds a reference to the router, so it is
    // rebuilt only when the provider yields a different router.
    if (router != router_) {
        router_ = std::move(router);
        detailNavigator_ = std::make_unique<RouterDetailNavigator>(*router_);
        setDetailNavigator(detailNavigator_.get());
    }

    const ThemeMode mode = ref.watch(themeModeControllerProvider);
    // Only ThemeMode::system consults the palette; any mode other than dark or system gives light.
    dark_ = mode == ThemeMode::dark || (mode == ThemeMode::system && systemPrefersDark());

    // A new route that is neither none nor empty: cleared at once, opened after this frame,
    // replacing the location. The same route set again later opens again.
    QPointer<VelmorantAppModel> self(this);
    ref.listen(pendingRouteProvider,
               [self](const std::optional<std::optional<QString>>&, const std::optional<QString>& next) {
                   // next is the new value. A missing or empty route is ignored, and that also
                   // skips the notification caused by the clear just below.
                   if (!self || !next || next->isEmpty()) return;
                   const QString route = *next;
                   if (ProviderContainer* scope = self->container()) scope->notifier(pendingRouteProvider).clear();
                   // A zero timer with self as its context runs the navigation after the current
                   // notification has finished. It is dropped if the model is destroyed before
                   // then.
                   QTimer::singleShot(0, self, [self, route] {
                       guarded([&] {
                           if (self) self->openPendingRoute(route);
                       });
                   });
               });
}

void VelmorantAppModel::openPendingRoute(const QString& route) {
    // With no router yet, the route is dropped.
    if (router_) router_->go(route);
}

}  // namespace velmorant
