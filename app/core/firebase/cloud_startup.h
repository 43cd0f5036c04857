#pragma once
#include "core/utils/task.h"

namespace velmorant {

// Start-up's cloud steps: the cloud app from the build's options, then the store's settings
// (local persistence on, a 100 MiB cache). A failure ends start-up at that step.
Task<> initializeCloudApp();
Task<> configureCloudStore();

}  // namespace velmorant
