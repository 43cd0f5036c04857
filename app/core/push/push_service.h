#pragma once
// Alert delivery outside the alert list: started for a signed-in uid, stopped at sign-out. A tapped
// alert hands its route to the callback.

#include "core/state/provider.h"
#include "core/utils/task.h"

#include <QString>
#include <functional>
#include <memory>

namespace velmorant {

class PushService {
public:
    using RouteCallback = std::function<void(const QString& route)>;
    virtual ~PushService() = default;
    virtual Task<> start(RouteCallback onRoute, QString uid) = 0;
    virtual Task<> stop(QString uid) = 0;
};

// Delivers nothing: the mobile service's place, which this desktop build does not have.
class InactivePushService final : public PushService {
public:
    Task<> start(RouteCallback, QString) override { co_return; }
    Task<> stop(QString) override { co_return; }
};

// The desktop service (DesktopPushService) unless `supportsMobilePush` is on; the mobile service
// is not built, so that switch gives the inactive one. Lives for the run.
extern const Provider<std::shared_ptr<PushService>> pushServiceProvider;

}  // namespace velmorant
