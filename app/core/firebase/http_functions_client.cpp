/*
 * Calls server functions over HTTP. call resolves the address, gets the signed-in user's ID token,
 * strictly encodes the data, posts it through cloud::postCallable and turns each reply outcome
 * into a map or a CallableException. Failures come in a fixed order: no token fails as
 * unauthenticated before any address error is raised, and address or encoding errors fail as
 * unavailable before anything is sent. encodeStrictly walks variants recursively and throws on
 * types JSON cannot hold.
 */
#include "core/firebase/http_functions_client.h"

#include "core/errors/callable_exception.h"

#include "velmorant/cloud/callable_http.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/tls_diagnostics.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <cmath>
#include <stdexcept>

namespace velmorant {
namespace {

// QJsonValue::fromVariant turns what JSON cannot hold into null or text without a word; a call
// must not send something other than what its caller gave, so such data is refused.
QJsonValue encodeStrictly(const QVariant& value) {
    // Type ids are matched exactly: a variant of any type not listed, such as QDateTime or
    // QByteArray, lands in default and throws instead of being converted.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    // Each listed integer kind widens to qint64; ULongLong is not listed, so an unsigned 64-bit
    // value falls to default and throws.
    case QMetaType::UShort: return QJsonValue(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and infinities have no JSON form; they throw here instead of becoming null.
        if (!std::isfinite(number)) throw std::invalid_argument("un numero no finito no se puede codificar como JSON");
        return number;
    }
    case QMetaType::QString: return value.toString();
    case QMetaType::QVariantList:
    // A QStringList converts through toList, so each string is encoded as a QString item.
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QVariant& item : value.toList()) array.append(encodeStrictly(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) object.insert(it.key(), encodeStrictly(it.value()));
        return object;
    }
    // Values already in JSON form pass through as they are.
    case QMetaType::QJsonValue: return value.toJsonValue();
    case QMetaType::QJsonObject: return value.toJsonObject();
    case QMetaType::QJsonArray: return value.toJsonArray();
    default:
        throw std::invalid_argument(std::string("un valor de tipo ") + value.typeName() +
                                    " no se puede codificar como JSON");
    }
}

// Every local or network failure becomes code "unavailable", with the cause appended to the fixed
// message.
CallableException unreachable(const QString& why) {
    return CallableException(QStringLiteral("unavailable"),
                             QStringLiteral("No se pudo contactar con el servidor: ") + why);
}

}  // namespace

HttpFunctionsClient::HttpFunctionsClient(std::shared_ptr<cloud::AuthClient> auth, QString projectId,
                                         EndpointBuilder endpoint, std::chrono::milliseconds timeout)
    : auth_(std::move(auth)),
      projectId_(std::move(projectId)),
      endpoint_(std::move(endpoint)),
      timeout_(timeout),
      network_(std::make_shared<QNetworkAccessManager>()) {
    cloud::reportTlsFailures(network_.get());
}

HttpFunctionsClient::~HttpFunctionsClient() = default;

QUrl HttpFunctionsClient::address(const QString& name) const {
    // An empty builder, or one returning nullopt for this name, falls back to the default address
    // built from kRegion, the project id, kFunctionsDomain and the name.
    if (endpoint_) {
        if (std::optional<QUrl> built = endpoint_(name)) return *built;
    }
    return QUrl(QStringLiteral("https://%1-%2.%3/%4").arg(kRegion, projectId_, kFunctionsDomain, name));
}

Task<QVariantMap> HttpFunctionsClient::call(QString name, QVariantMap data) {
    // Everything the call needs is copied before the first suspension: the client may go meanwhile.
    const auto auth = auth_;
    const auto network = network_;
    const auto timeout = timeout_;
    std::optional<QUrl> url;
    std::exception_ptr addressFailure;
    try {
        // The builder may throw; its failure is held rather than thrown, so that a missing session
        // is reported first.
        url = address(name);
    } catch (const std::exception& failure) {
        addressFailure = std::make_exception_ptr(unreachable(QString::fromUtf8(failure.what())));
    }

    QString token;
    // With no auth client or no signed-in user the token stays empty and the call fails as
    // unauthenticated.
    if (auth && auth->currentUser()) {
        try {
            token = (co_await auth->getIdTokenResult(false)).token;
        } catch (const cloud::CloudFailure& failure) {
            // A no-current-user failure, such as a sign-out during the wait, counts as having no
            // token; any other failure propagates unchanged.
            if (failure.code() != QLatin1String("no-current-user")) throw;
        }
    }
    if (token.isEmpty())
        throw CallableException(QStringLiteral("unauthenticated"), QStringLiteral("No hay sesion activa."));
    // Raised only once a token exists, keeping unauthenticated ahead of address failures.
    if (addressFailure) std::rethrow_exception(addressFailure);

    QJsonValue encoded;
    try {
        // A URL lacking a scheme or host, such as a bare path, is refused here and reported as
        // unavailable together with encoding errors, before anything is sent.
        if (!url->isValid() || url->scheme().isEmpty() || url->host().isEmpty())
            throw std::invalid_argument(("la direccion \"" + url->toString() + "\" no es valida").toStdString());
        encoded = encodeStrictly(data);
    } catch (const std::exception& failure) {
        throw unreachable(QString::fromUtf8(failure.what()));
    }

    // Uses the copied manager and timeout rather than members, since this object may be gone once
    // the coroutine resumes.
    const cloud::CallableReply reply = co_await cloud::postCallable(network, *url, token, encoded, timeout);
    switch (reply.outcome) {
    case cloud::CallableReply::Outcome::result: co_return resultMap(reply.result);
    case cloud::CallableReply::Outcome::timedOut:
        throw CallableException(QStringLiteral("deadline-exceeded"),
                                QStringLiteral("La llamada a %1 tardo demasiado.").arg(name));
    case cloud::CallableReply::Outcome::unreachable: throw unreachable(reply.networkError);
    case cloud::CallableReply::Outcome::failed: break;
    }
    // An error object from the server supplies code, message and details; without a message the
    // fallback names the function.
    if (reply.fromErrorObject)
        throw CallableException(reply.code, reply.message.value_or(QStringLiteral("Fallo la llamada a %1.").arg(name)),
                                reply.details);
    // Otherwise the reply's code is kept and the message carries the HTTP status.
    throw CallableException(reply.code, QStringLiteral("La llamada a %1 devolvio %2.").arg(name).arg(reply.httpStatus));
}

}  // namespace velmorant
