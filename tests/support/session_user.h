#pragma once
// One user of the app on a test service: their clients and a provider scope for the session the
// test gives them (an owner's at first), as the app's shell builds it for a signed-in person.

#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/state/providers.h"
#include "support/signed_in_clients.h"

#include <QVariantMap>

#include <memory>
#include <vector>

namespace velmorant::testing {

struct SessionUser : SignedInClients {
    std::unique_ptr<ProviderContainer> container;

    SessionUser(CloudTestServer& service, const QString& folder, const QString& email)
        : SignedInClients(service, folder, email) {
        setSession(SessionOwner{uid});
    }

    // A fresh scope on this user's clients in `session`, with `extra` overrides beside.
    void setSession(SessionState session, std::vector<ProviderOverride> extra = {}) {
        const std::optional<QString> signedIn = sessionUid(session);
        std::vector<ProviderOverride> overrides{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
            firestoreProvider.overrideWithValue(store), sessionProvider.overrideWithValue(std::move(session)),
            currentUidProvider.overrideWithValue(signedIn)};
        for (ProviderOverride& added : extra) overrides.push_back(std::move(added));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // A server function called as this user, through the app's functions client.
    QVariantMap call(const QString& name, const QVariantMap& data) {
        return waitTask(container->read(functionsClientProvider)->call(name, data));
    }
};

}  // namespace velmorant::testing
