#pragma once
#include "core/firebase/functions_client.h"

#include "velmorant/cloud/auth_client.h"

#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace velmorant {

// Server functions over plain HTTP with the callable protocol: POST {"data": ...} with the signed-in
// user's ID token; the reply's "error" object wins over any status, else 2xx gives "result" and any
// other status its code. Fails with CallableException (Spanish diagnostic messages; users see the
// sentence of the mapped failure).
class HttpFunctionsClient final : public FunctionsClient {
public:
    // From a function's name to its address; none falls back to the default address.
    using EndpointBuilder = std::function<std::optional<QUrl>(const QString& name)>;

    static constexpr auto kDefaultTimeout = std::chrono::milliseconds(30'000);
    static inline const QString kRegion = QStringLiteral("us-central1");
    // Host suffix of the default address: https://<region>-<project>.<domain>/<name>.
    static inline const QString kFunctionsDomain = QStringLiteral("functions.velmorant.app");

    HttpFunctionsClient(std::shared_ptr<cloud::AuthClient> auth, QString projectId, EndpointBuilder endpoint = {},
                        std::chrono::milliseconds timeout = kDefaultTimeout);
    ~HttpFunctionsClient() override;

    Task<QVariantMap> call(QString name, QVariantMap data) override;

    // The address a call of `name` goes to.
    QUrl address(const QString& name) const;

private:
    std::shared_ptr<cloud::AuthClient> auth_;
    QString projectId_;
    EndpointBuilder endpoint_;
    std::chrono::milliseconds timeout_;
    std::shared_ptr<QNetworkAccessManager> network_;
};

}  // namespace velmorant
