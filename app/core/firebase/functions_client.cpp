/*
 * Reduces a JSON result to a map; arrays, scalars and null give an empty map.
 */
#include "core/firebase/functions_client.h"

#include <QJsonObject>

namespace velmorant {

QVariantMap FunctionsClient::resultMap(const QJsonValue& result) {
    return result.isObject() ? result.toObject().toVariantMap() : QVariantMap();
}

}  // namespace velmorant
