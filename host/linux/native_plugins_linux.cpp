#include "common/native_plugins.h"

#include "linux/file_dialog_linux.h"
#include "linux/geolocation_linux.h"
#include "linux/url_launcher_linux.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"
#include "velmorant/engine/plugin_names.h"
#include "velmorant/engine/single_instance.h"

#include <array>

namespace velmorant::host {
namespace plugins = engine::plugins;
namespace {

// The cloud core that the plugins of one engine share. It lives as long as the engine keeps
// what the plugins published, so it ends with the window, before the application object.
std::shared_ptr<cloud::CloudCore> sharedCloudCore() {
    static std::weak_ptr<cloud::CloudCore> current;
    std::shared_ptr<cloud::CloudCore> core = current.lock();
    if (!core) {
        // The folder this run holds the single-instance claim for: its data is this run's alone.
        core = std::make_shared<cloud::CloudCore>(
            QString::fromStdU16String(engine::perUserApplicationFolder().u16string()));
        current = core;
    }
    return core;
}

// The authentication client of that engine: the store and storage clients carry its tokens, and the
// store registers first, so all come through here.
std::shared_ptr<cloud::AuthClient> sharedAuthClient() {
    static std::weak_ptr<cloud::AuthClient> current;
    std::shared_ptr<cloud::AuthClient> auth = current.lock();
    if (!auth) {
        const auto core = sharedCloudCore();
        auth = std::make_shared<cloud::AuthClient>(core, core->perUserFolder());
        current = auth;
    }
    return auth;
}

void registerAuthentication(engine::PluginRegistrar* registrar) { registrar->publish(sharedAuthClient()); }

void registerCloudStore(engine::PluginRegistrar* registrar) {
    registrar->publish(std::make_shared<cloud::StoreClient>(sharedCloudCore(), sharedAuthClient()));
}

void registerStorage(engine::PluginRegistrar* registrar) {
    registrar->publish(std::make_shared<cloud::StorageClient>(sharedCloudCore(), sharedAuthClient()));
}

void registerFileDialog(engine::PluginRegistrar* registrar) { registrar->publish(std::make_shared<LinuxFileDialog>()); }

void registerGeolocation(engine::PluginRegistrar* registrar) {
    registrar->publish(std::make_shared<LinuxGeolocation>());
}

void registerUrlLauncher(engine::PluginRegistrar* registrar) {
    registrar->publish(std::make_shared<LinuxUrlLauncher>());
}

void registerCloudCore(engine::PluginRegistrar* registrar) { registrar->publish(sharedCloudCore()); }

}  // namespace

std::span<const NativePlugin> nativePlugins() {
    // Each slot is filled as its service lands; an empty slot registers the name only.
    static const std::array<NativePlugin, 8> table = {{
        {plugins::kCloudStore, &registerCloudStore},
        {plugins::kFileDialog, &registerFileDialog},
        {plugins::kAppAttestation, nullptr},  // no attestation in this build
        {plugins::kAuthentication, &registerAuthentication},
        {plugins::kCloudCore, &registerCloudCore},
        {plugins::kStorage, &registerStorage},
        {plugins::kGeolocation, &registerGeolocation},
        {plugins::kUrlLauncher, &registerUrlLauncher},
    }};
    static_assert(table.size() == plugins::kRegistrationOrder.size());
    return table;
}

}  // namespace velmorant::host
