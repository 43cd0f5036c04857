#pragma once
// The native plugins a host registers with the engine: once each, in the fixed order.
// Plain C++: the Linux host fills the table with its real plugins, the Windows tests with stand-ins.

#include "velmorant/engine/engine.h"

#include <span>
#include <string_view>

namespace velmorant::host {

using PluginRegistration = void (*)(engine::PluginRegistrar* registrar);

struct NativePlugin {
    std::string_view name;
    PluginRegistration registerWith;  // may be none: the name is registered, nothing published
};

// This host's plugins, in registration order (served by each host).
std::span<const NativePlugin> nativePlugins();

// Hands each plugin the engine's registrar for its name, in order.
void RegisterNativePlugins(engine::Engine& engine);

}  // namespace velmorant::host
