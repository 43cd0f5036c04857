#include "common/native_plugins.h"

#include "velmorant/engine/plugin_names.h"

#include <array>

namespace velmorant::host {
namespace plugins = engine::plugins;

std::span<const NativePlugin> nativePlugins() {
    // Each slot is filled as its service lands; an empty slot registers the name only.
    static const std::array<NativePlugin, 8> table = {{
        {plugins::kCloudStore, nullptr},
        {plugins::kFileDialog, nullptr},
        {plugins::kAppAttestation, nullptr},  // no attestation in this build
        {plugins::kAuthentication, nullptr},
        {plugins::kCloudCore, nullptr},
        {plugins::kStorage, nullptr},
        {plugins::kGeolocation, nullptr},
        {plugins::kUrlLauncher, nullptr},
    }};
    static_assert(table.size() == plugins::kRegistrationOrder.size());
    return table;
}

}  // namespace velmorant::host
