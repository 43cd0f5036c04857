/*
 * Forwards a call to the SDK's callable client, sending the argument map as a JSON object and
 * reducing the reply to a map through resultMap.
 */
#include "core/firebase/firebase_functions_client.h"

#include <QJsonObject>

namespace velmorant {

FirebaseFunctionsClient::FirebaseFunctionsClient(std::shared_ptr<cloud::CallableClient> functions)
    : functions_(std::move(functions)) {}

Task<QVariantMap> FirebaseFunctionsClient::call(QString name, QVariantMap data) {
    auto functions = functions_;  // kept alive across the call
    const QJsonValue result = co_await functions->call(std::move(name), QJsonObject::fromVariantMap(data));
    co_return resultMap(result);
}

}  // namespace velmorant
