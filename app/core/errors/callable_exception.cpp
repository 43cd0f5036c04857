/*
 * Builds an HTTP server-function failure and renders its text once in the constructor, so `what()`
 * returns a pointer valid for the object's lifetime; a missing message prints as "null".
 */
#include "core/errors/callable_exception.h"

#include "velmorant/cloud/callable_http.h"

namespace velmorant {

CallableException::CallableException(QString code, std::optional<QString> message, QJsonValue details)
    : code_(std::move(code)), message_(std::move(message)), details_(std::move(details)) {
    text_ = toString().toStdString();
}

QString CallableException::codeFromStatus(const std::optional<QString>& status) {
    return cloud::callableCodeFromStatus(status);
}

QString CallableException::toString() const {
    return QStringLiteral("CallableException(%1, %2)").arg(code_, message_.value_or(QStringLiteral("null")));
}

}  // namespace velmorant
