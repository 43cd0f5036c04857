/*
 * Defines the cloud-client providers. Four look up a plugin the engine host published and cast it
 * to its client type, throwing runtime_error when none is there. The project id and the callable
 * client are derived from those providers through ref.watch. The messaging provider yields an
 * empty pointer.
 */
#include "core/firebase/firebase_providers.h"

#include "core/platform/engine_binding.h"
#include "core/state/providers.h"

#include "velmorant/engine/plugin_names.h"

#include <stdexcept>

namespace velmorant {
namespace {

// What the host published under `name`; a missing plugin is a broken installation, said plainly.
template <typename T>
std::shared_ptr<T> publishedPlugin(std::string_view name) {
    // static_pointer_cast does no type check, so each name must map to a plugin of type T; a null
    // lookup stays null and is caught on the next line.
    auto published = std::static_pointer_cast<T>(EngineBinding::ensureInitialized().plugin(name));
    if (!published) throw std::runtime_error("The host published no \"" + std::string(name) + "\" plugin.");
    return published;
}

}  // namespace

const Provider<std::shared_ptr<cloud::CloudCore>> cloudCoreProvider([](Ref&) {
    return publishedPlugin<cloud::CloudCore>(engine::plugins::kCloudCore);
});

const Provider<std::shared_ptr<cloud::StoreClient>> firestoreProvider([](Ref&) {
    return publishedPlugin<cloud::StoreClient>(engine::plugins::kCloudStore);
});

const Provider<std::shared_ptr<cloud::AuthClient>> firebaseAuthProvider([](Ref&) {
    return publishedPlugin<cloud::AuthClient>(engine::plugins::kAuthentication);
});

const Provider<std::shared_ptr<cloud::StorageClient>> firebaseStorageProvider([](Ref&) {
    return publishedPlugin<cloud::StorageClient>(engine::plugins::kStorage);
});

const Provider<QString> firebaseProjectIdProvider([](Ref& ref) { return ref.watch(cloudCoreProvider)->projectId(); });

const Provider<std::shared_ptr<cloud::CallableClient>> firebaseFunctionsProvider([](Ref& ref) {
    // A new callable client is built from the core and auth clients read through ref.watch.
    return std::make_shared<cloud::CallableClient>(ref.watch(cloudCoreProvider), ref.watch(firebaseAuthProvider));
});

const Provider<std::shared_ptr<PushMessagingClient>> firebaseMessagingProvider([](Ref&) {
    // An empty pointer: any reader must treat the client as absent.
    return std::shared_ptr<PushMessagingClient>();
});

}  // namespace velmorant
