#pragma once
#include "core/firebase/functions_client.h"
#include "core/state/provider.h"

#include <memory>

namespace velmorant {

// The SDK's callable client when `supportsCallableSdk` is on, else plain HTTP (this build). In this
// build the HTTP client's address is our service's function route (`CloudCore::functionUrl`).
extern const Provider<std::shared_ptr<FunctionsClient>> functionsClientProvider;

}  // namespace velmorant
