/*
 * Starts push delivery once per signed-in uid after the current frame. The routes of tapped alerts
 * go to the pending-route notifier, which the root reads.
 */
#include "root/push_starter_model.h"

#include "core/auth/session_providers.h"
#include "core/push/push_service.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "root/pending_route.h"

#include <QPointer>
#include <QTimer>

namespace velmorant {

void PushStarterModel::update(Ref& ref) {
    const std::optional<QString> uid = ref.watch(currentUidProvider);
    if (!uid) {
        startedFor_.reset();
        return;
    }
    if (uid == startedFor_) return;
    startedFor_ = uid;
    QPointer<PushStarterModel> self(this);
    // The uid is copied into the lambda, so the deferred start uses the uid seen here even if the
    // session changes before the timer fires.
    QTimer::singleShot(0, this, [self, uid = *uid] {
        guarded([&] {
            // The QPointer catches a model destroyed before the timer fires. Without a container
            // delivery is not started, yet this uid stays recorded.
            if (!self || !self->container()) return;
            QPointer<ProviderContainer> scope(self->container());
            // The callback holds the container through a QPointer, so a route that arrives after
            // the container is gone is dropped.
            auto onRoute = [scope](const QString& route) {
                if (scope) scope->notifier(pendingRouteProvider).set(route);
            };
            spawn(scope->read(pushServiceProvider)->start(std::move(onRoute), uid));
        });
    });
}

}  // namespace velmorant
