#include "core/firebase/cloud_startup.h"

#include "core/platform/engine_binding.h"

#include "velmorant/cloud/cloud_core.h"
#include "velmorant/engine/plugin_names.h"

#include <stdexcept>

#ifndef VELMORANT_CLOUD_PROJECT
#define VELMORANT_CLOUD_PROJECT "velmorant"
#endif

namespace velmorant {

Task<> initializeCloudApp() {
    auto core = std::static_pointer_cast<cloud::CloudCore>(
        EngineBinding::ensureInitialized().plugin(engine::plugins::kCloudCore));
    if (!core) throw std::runtime_error("The host published no cloud core: the cloud app cannot start.");
    cloud::CloudOptions options;
    options.projectId = QStringLiteral(VELMORANT_CLOUD_PROJECT);
    core->initialize(options);  // throws CloudFailure when the address is unusable or the embedded service fails
    co_return;
}

Task<> configureCloudStore() {
    // STORE CLIENT: the store client (plugin "cloud_store") is not built yet. Once it is, give it
    // kCloudStoreSettings here — the same instance firestoreProvider hands out.
    co_return;
}

}  // namespace velmorant
