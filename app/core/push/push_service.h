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

// Delivers nothing: stands where this build's desktop alert service goes until that is built.
class InactivePushService final : public PushService {
public:
    Task<> start(RouteCallback, QString) override { co_return; }
    Task<> stop(QString) override { co_return; }
};

// The mobile service where `supportsMobilePush` is on, else the desktop one; this build has neither
// yet, so both give the inactive service.
extern const Provider<std::shared_ptr<PushService>> pushServiceProvider;

}  // namespace velmorant
