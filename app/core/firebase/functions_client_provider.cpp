#include "core/firebase/functions_client_provider.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/firebase/firebase_functions_client.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/http_functions_client.h"
#include "core/state/providers.h"

namespace velmorant {

// Both flavors make the same choice: only the build's switch decides.
const Provider<std::shared_ptr<FunctionsClient>> functionsClientProvider(
    [](Ref& ref) -> std::shared_ptr<FunctionsClient> {
        if (ref.watch(platformCapabilitiesProvider).supportsCallableSdk)
            return std::make_shared<FirebaseFunctionsClient>(ref.watch(firebaseFunctionsProvider));
        // The default address names the platform's hosts, which cannot name our service: the
        // builder points every call at the service's own function route.
        const auto core = ref.watch(cloudCoreProvider);
        return std::make_shared<HttpFunctionsClient>(
            ref.watch(firebaseAuthProvider), ref.watch(firebaseProjectIdProvider),
            [core](const QString& name) -> std::optional<QUrl> { return core->functionUrl(name); });
    });

}  // namespace velmorant
