#include "core/push/push_service.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/state/providers.h"

namespace velmorant {

const Provider<std::shared_ptr<PushService>> pushServiceProvider([](Ref& ref) -> std::shared_ptr<PushService> {
    ref.watch(platformCapabilitiesProvider);  // the switch chooses once the services exist
    return std::make_shared<InactivePushService>();
});

}  // namespace velmorant
