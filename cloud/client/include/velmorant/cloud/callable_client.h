#pragma once
// The server-function client of the SDK: calls a function of region "us-central1" by name with the
// signed-in user's ID token, over the protocol of callable_http.h. Failures are CloudFailure with
// origin functions, carrying the code of the service's "error"."status" (lower case, hyphens) and
// its "details", or the code of the HTTP status.

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"

#include <QCoroTask>
#include <QJsonValue>
#include <memory>

class QNetworkAccessManager;

namespace velmorant::cloud {

class CallableClient final {
public:
    CallableClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth);
    ~CallableClient();

    // The function's "result" (undefined when the reply had none).
    QCoro::Task<QJsonValue> call(QString name, QJsonValue data);

private:
    std::shared_ptr<CloudCore> core_;
    std::shared_ptr<AuthClient> auth_;
    std::shared_ptr<QNetworkAccessManager> network_;
};

}  // namespace velmorant::cloud
