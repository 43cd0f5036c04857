#pragma once
#include "core/utils/task.h"

#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/store_client.h"

namespace velmorant {

// The store client's settings at start-up: local persistence on, a 100 MiB cache, all else default.
cloud::StoreSettings cloudStoreSettings();

// Start-up's cloud steps: the cloud app from the build's options (the address the environment or
// the build names, else the embedded service, which `installBackend` gives the app's rules,
// functions and duties), then the store's settings. A failure ends start-up at that step.
Task<> initializeCloudApp(cloud::BackendInstaller installBackend);
Task<> configureCloudStore();

}  // namespace velmorant
