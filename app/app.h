#pragma once
#include "core/config/platform_capabilities.h"

namespace velmorant {

class EngineBinding;

// Shows the root component, `VelmorantApp`, in the engine's window.
// SEAM(state): runs inside the provider scope whose only override gives
// `platformCapabilitiesProvider` these switches.
void runRootComponent(EngineBinding& binding, const PlatformCapabilities& capabilities);

}  // namespace velmorant
