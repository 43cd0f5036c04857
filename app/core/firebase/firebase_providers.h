#pragma once
// The cloud clients of the run, as the host's plugins published them. Each is made on first use
// and kept for the run; tests override them with clients of their own service.

#include "core/state/provider.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/callable_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <QString>
#include <memory>

namespace velmorant {

// The push-messaging client of mobile builds. This desktop build has none: nothing reads it.
class PushMessagingClient;

// The cloud core (project options, service address); start-up initialises it.
extern const Provider<std::shared_ptr<cloud::CloudCore>> cloudCoreProvider;
// The document store client: the instance start-up gives its settings.
extern const Provider<std::shared_ptr<cloud::StoreClient>> firestoreProvider;
// The authentication client.
extern const Provider<std::shared_ptr<cloud::AuthClient>> firebaseAuthProvider;
// The file-storage client.
extern const Provider<std::shared_ptr<cloud::StorageClient>> firebaseStorageProvider;
// The project id from the cloud core's options.
extern const Provider<QString> firebaseProjectIdProvider;
// The SDK's server-function client for region "us-central1".
extern const Provider<std::shared_ptr<cloud::CallableClient>> firebaseFunctionsProvider;
// Always none on this build.
extern const Provider<std::shared_ptr<PushMessagingClient>> firebaseMessagingProvider;

}  // namespace velmorant
