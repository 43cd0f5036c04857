#include "core/firebase/cloud_startup.h"

namespace velmorant {

// SEAM(cloud access): initialise the cloud core plugin from the build's options and the
// environment's address, starting the embedded server when neither names one.
Task<> initializeCloudApp() {
    co_return;
}

// SEAM(cloud access): persistence on, cache size 104857600 bytes.
Task<> configureCloudStore() {
    co_return;
}

}  // namespace velmorant
