#include "core/errors/callable_exception.h"

namespace velmorant {

CallableException::CallableException(QString code, std::optional<QString> message, QJsonValue details)
    : code_(std::move(code)), message_(std::move(message)), details_(std::move(details)) {
    text_ = toString().toStdString();
}

QString CallableException::codeFromStatus(const std::optional<QString>& status) {
    if (!status || status->isEmpty()) return QStringLiteral("unknown");
    return status->trimmed().toLower().replace(u'_', u'-');
}

QString CallableException::toString() const {
    return QStringLiteral("CallableException(%1, %2)").arg(code_, message_.value_or(QStringLiteral("null")));
}

}  // namespace velmorant
