#pragma once
#include "core/utils/task.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

namespace velmorant {

// Calls a server function by name with a map that encodes as JSON; the result is the function's
// map (empty when it returned no map).
class FunctionsClient {
public:
    virtual ~FunctionsClient() = default;
    virtual Task<QVariantMap> call(QString name, QVariantMap data) = 0;

    // A function's result as a map with text keys: a JSON object's members, else empty.
    static QVariantMap resultMap(const QJsonValue& result);
};

}  // namespace velmorant
