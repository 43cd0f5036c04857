#pragma once
#include "core/config/platform_capabilities.h"
#include "core/state/provider.h"

namespace velmorant {

// The build's switches. The root scope overrides it with the value start-up holds, so every reader
// sees what this build was made with.
inline const Provider<PlatformCapabilities> platformCapabilitiesProvider([](Ref&) { return kBuildCapabilities; });

}  // namespace velmorant
