#pragma once
#include "core/config/platform_capabilities.h"

class QQmlEngine;

namespace velmorant {

class EngineBinding;
class ProviderContainer;

// The provider scope of the run: its only override gives `platformCapabilitiesProvider` these
// switches. Owned by the engine and installed as the scope of everything it creates.
ProviderContainer& createRootScope(QQmlEngine& engine, const PlatformCapabilities& capabilities);

// Shows the root component, `VelmorantApp`, in the engine's window, inside the root scope.
void runRootComponent(EngineBinding& binding, const PlatformCapabilities& capabilities);

}  // namespace velmorant
