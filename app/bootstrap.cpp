/*
 * Starts the app in a fixed order. It sets up the engine binding and the prod flavor, then awaits
 * cloud start-up with the embedded backend, the store configuration and the error handlers. Last,
 * it shows the root.
 */
#include "bootstrap.h"

#include "app.h"
#include "core/config/flavor.h"
#include "core/config/platform_capabilities.h"
#include "core/errors/error_handlers.h"
#include "core/firebase/cloud_startup.h"
#include "core/platform/engine_binding.h"

#include "backend/velmorant_backend.h"

namespace velmorant {

Task<> bootstrap() {
    EngineBinding& binding = EngineBinding::ensureInitialized();
    // Set before the first await, so every later step reads prod.
    FlavorConfig::current = Flavor::prod;
    co_await initializeCloudApp(server::installVelmorantBackend);  // the embedded service serves the app
    co_await configureCloudStore();
    co_await installErrorHandlers(kBuildCapabilities, binding.qmlEngine());
    // Reached only when all three awaited steps completed.
    runRootComponent(binding, kBuildCapabilities);
}

Task<> main() { return bootstrap(); }

}  // namespace velmorant
