/*
 * Every name is registered, even one without a registration function, so the engine's order lists
 * the whole table.
 */
#include "common/native_plugins.h"

namespace velmorant::host {

void RegisterNativePlugins(engine::Engine& engine) {
    for (const NativePlugin& plugin : nativePlugins()) {
        engine::PluginRegistrar* registrar = engine.registrarForPlugin(plugin.name);
        if (plugin.registerWith) plugin.registerWith(registrar);
    }
}

}  // namespace velmorant::host
