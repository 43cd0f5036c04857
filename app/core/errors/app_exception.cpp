/*
 * Names, builds and describes app exceptions, and turns any exception_ptr into text for logs. The
 * constructor renders the text once and keeps it. `toString` appends the cause's description.
 * `describeError` picks the richest form for each known exception type.
 */
#include "core/errors/app_exception.h"

#include "core/errors/callable_exception.h"

namespace velmorant {

QString AppException::kindName(Kind kind) {
    switch (kind) {
    case Kind::network: return QStringLiteral("NetworkException");
    case Kind::permissionDenied: return QStringLiteral("PermissionDeniedException");
    case Kind::notFound: return QStringLiteral("NotFoundException");
    case Kind::validation: return QStringLiteral("ValidationException");
    case Kind::conflict: return QStringLiteral("ConflictException");
    case Kind::unknown: return QStringLiteral("UnknownException");
    }
    // Reached only for a value outside the listed kinds.
    return QStringLiteral("UnknownException");
}

AppException::AppException(Kind kind, std::optional<QString> reason, std::exception_ptr cause)
    : kind_(kind), reason_(std::move(reason)), cause_(std::move(cause)) {
    // Built last because `toString` reads the kind, reason and cause set just above.
    text_ = toString().toStdString();
}

QString AppException::toString() const {
    QString text = kindName(kind_) + u'(' + reason_.value_or(QString());
    // For example: "NetworkException(offline, <cause text>)"; with no reason and no cause,
    // "NotFoundException()".
    if (cause_) text += QStringLiteral(", ") + describeError(cause_).text;
    return text + u')';
}

const AppException* asAppException(const std::exception_ptr& error) {
    // A null error gives null without rethrowing.
    if (!error) return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        // libstdc++ rethrows the stored object itself, so the address stays valid while `error` lives.
        return &e;
    } catch (...) {
        return nullptr;
    }
}

ErrorDescription describeError(const std::exception_ptr& error) {
    if (!error) return {QStringLiteral("(no error)"), std::nullopt};
    try {
        std::rethrow_exception(error);
    } catch (const UnknownException& e) {
        return {e.toString(), e.stackTrace()};
    } catch (const AppException& e) {
        return {e.toString(), std::nullopt};
    } catch (const CallableException& e) {
        return {e.toString(), std::nullopt};
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what()), std::nullopt};
    } catch (...) {
        return {QStringLiteral("unknown error"), std::nullopt};
    }
}

bool isQuietError(const std::exception_ptr& error) {
    const AppException* app = asAppException(error);
    // Only network and permission-denied app errors are quiet; other kinds and non-app errors are
    // not.
    return app && (app->kind() == AppException::Kind::network || app->kind() == AppException::Kind::permissionDenied);
}

}  // namespace velmorant
