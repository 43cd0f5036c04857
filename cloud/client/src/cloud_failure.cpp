/*
 * Names failure origins and formats each CloudFailure's text as "[origin/code] message", for
 * example "[storage/not-found] The file has no download address.". reason() reads an optional
 * "reason" string from the details.
 */
#include "velmorant/cloud/cloud_failure.h"

#include <QJsonObject>

namespace velmorant::cloud {

QString originName(FailureOrigin origin) {
    switch (origin) {
    case FailureOrigin::authentication: return QStringLiteral("authentication");
    case FailureOrigin::store: return QStringLiteral("store");
    case FailureOrigin::storage: return QStringLiteral("storage");
    case FailureOrigin::functions: return QStringLiteral("functions");
    case FailureOrigin::core: return QStringLiteral("core");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("core");
}

CloudFailure::CloudFailure(FailureOrigin origin, QString code, QString message, QJsonValue details)
    : origin_(origin), code_(std::move(code)), message_(std::move(message)), details_(std::move(details)) {
    text_ = QStringLiteral("[%1/%2] %3").arg(originName(origin_), code_, message_).toStdString();
}

QString CloudFailure::reason() const {
    // Details that are not an object, or that have no string "reason", give an empty string.
    const QJsonValue reason = details_.toObject().value(QStringLiteral("reason"));
    return reason.isString() ? reason.toString() : QString();
}

}  // namespace velmorant::cloud
