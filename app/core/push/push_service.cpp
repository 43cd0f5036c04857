#include "core/push/push_service.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/firebase/firebase_providers.h"
#include "core/push/desktop_push_service.h"
#include "core/push/local_notifications.h"
#include "core/state/providers.h"

namespace velmorant {

const Provider<std::shared_ptr<PushService>> pushServiceProvider([](Ref& ref) -> std::shared_ptr<PushService> {
    // Mobile push is not part of this build: with the switch on, nothing is delivered.
    if (ref.watch(platformCapabilitiesProvider).supportsMobilePush) return std::make_shared<InactivePushService>();
    return std::make_shared<DesktopPushService>(ref.watch(firestoreProvider), ref.watch(localNotificationsProvider));
});

}  // namespace velmorant
