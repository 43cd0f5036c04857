#pragma once
// One person's clients on a test service, signed up with their own e-mail: the SDK's core, sign-in
// and store client, as the app builds them, each person in a folder of their own.

#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/store_client.h"

#include <QTest>
#include <QUrl>

#include <memory>

namespace velmorant::testing {

struct SignedInClients {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    QString uid;

    SignedInClients(CloudTestServer& service, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        if (!QTest::qWaitFor([&] { return auth->isRestored(); }, 5000)) qFatal("the stored sign-in was never tried");
        uid = waitTask(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
    }
};

}  // namespace velmorant::testing
