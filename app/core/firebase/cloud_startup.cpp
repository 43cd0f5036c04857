#include "core/firebase/cloud_startup.h"

#include "core/platform/engine_binding.h"

#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/store_client.h"
#include "velmorant/engine/plugin_names.h"

#include <stdexcept>

#ifndef VELMORANT_CLOUD_PROJECT
#define VELMORANT_CLOUD_PROJECT "velmorant"
#endif

namespace velmorant {

Task<> initializeCloudApp(cloud::BackendInstaller installBackend) {
    auto core = std::static_pointer_cast<cloud::CloudCore>(
        EngineBinding::ensureInitialized().plugin(engine::plugins::kCloudCore));
    if (!core) throw std::runtime_error("The host published no cloud core: the cloud app cannot start.");
    cloud::CloudOptions options;
    options.projectId = QStringLiteral(VELMORANT_CLOUD_PROJECT);
    core->initialize(options,
                     installBackend);  // throws CloudFailure when the address is unusable or the embedded service fails
    co_return;
}

cloud::StoreSettings cloudStoreSettings() {
    cloud::StoreSettings settings;
    settings.persistenceEnabled = true;
    settings.cacheSizeBytes = 104857600;
    return settings;
}

Task<> configureCloudStore() {
    // The one store client of the run: the instance firestoreProvider hands out.
    auto store = std::static_pointer_cast<cloud::StoreClient>(
        EngineBinding::ensureInitialized().plugin(engine::plugins::kCloudStore));
    if (!store) throw std::runtime_error("The host published no cloud store: its settings cannot be given.");
    store->setSettings(cloudStoreSettings());  // throws CloudFailure when the local file cannot be opened
    co_return;
}

}  // namespace velmorant
