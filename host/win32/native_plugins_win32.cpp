#include "common/native_plugins.h"

#include "velmorant/engine/plugin_names.h"

#include <algorithm>
#include <array>

namespace velmorant::host {
namespace plugins = engine::plugins;

std::span<const NativePlugin> nativePlugins() {
    // The services behind these names are Qt code: they join this table in a build that links the Qt engine.
    // Until then each name is registered without an implementation.
    static constexpr std::array<NativePlugin, 8> table = {{
        {plugins::kCloudStore, nullptr},
        {plugins::kFileDialog, nullptr},
        {plugins::kAppAttestation, nullptr},
        {plugins::kAuthentication, nullptr},
        {plugins::kCloudCore, nullptr},
        {plugins::kStorage, nullptr},
        {plugins::kGeolocation, nullptr},
        {plugins::kUrlLauncher, nullptr},
    }};
    static_assert(std::ranges::equal(table, plugins::kRegistrationOrder, {}, &NativePlugin::name),
                  "the plugins are registered in the fixed order");
    return table;
}

}  // namespace velmorant::host
