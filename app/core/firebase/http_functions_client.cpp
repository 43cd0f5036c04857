#include "core/firebase/http_functions_client.h"

#include "core/errors/callable_exception.h"

#include "velmorant/cloud/cloud_failure.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace velmorant {
namespace {

// QJsonValue::fromVariant turns what JSON cannot hold into null or text without a word; a call
// must not send something other than what its caller gave, so such data is refused.
QJsonValue encodeStrictly(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QJsonValue(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number)) throw std::invalid_argument("un numero no finito no se puede codificar como JSON");
        return number;
    }
    case QMetaType::QString: return value.toString();
    case QMetaType::QVariantList:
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
    case QMetaType::QJsonValue: return value.toJsonValue();
    case QMetaType::QJsonObject: return value.toJsonObject();
    case QMetaType::QJsonArray: return value.toJsonArray();
    default:
        throw std::invalid_argument(std::string("un valor de tipo ") + value.typeName() +
                                    " no se puede codificar como JSON");
    }
}

// The charset the content type names; UTF-8 (JSON's own encoding) when it names none, so accented
// names arrive intact.
QString decodeBody(const QByteArray& body, const QString& contentType) {
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetPattern.match(contentType);
    const QByteArray charset = match.hasMatch() ? match.captured(1).toLatin1() : QByteArrayLiteral("utf-8");
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

QString codeOfHttpStatus(int status) {
    switch (status) {
    case 400: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("permission-denied");
    case 404: return QStringLiteral("not-found");
    case 409: return QStringLiteral("aborted");
    case 429: return QStringLiteral("resource-exhausted");
    case 499: return QStringLiteral("cancelled");
    case 500: return QStringLiteral("internal");
    case 503: return QStringLiteral("unavailable");
    case 504: return QStringLiteral("deadline-exceeded");
    default: return QStringLiteral("unknown");
    }
}

CallableException unreachable(const QString& why) {
    return CallableException(QStringLiteral("unavailable"), QStringLiteral("No se pudo contactar con el servidor: ") + why);
}

struct LaterDelete {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

HttpFunctionsClient::HttpFunctionsClient(std::shared_ptr<cloud::AuthClient> auth, QString projectId,
                                         EndpointBuilder endpoint, std::chrono::milliseconds timeout)
    : auth_(std::move(auth)),
      projectId_(std::move(projectId)),
      endpoint_(std::move(endpoint)),
      timeout_(timeout),
      network_(std::make_shared<QNetworkAccessManager>()) {}

HttpFunctionsClient::~HttpFunctionsClient() = default;

QUrl HttpFunctionsClient::address(const QString& name) const {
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
        url = address(name);
    } catch (const std::exception& failure) {
        addressFailure = std::make_exception_ptr(unreachable(QString::fromUtf8(failure.what())));
    }

    QString token;
    if (auth && auth->currentUser()) {
        try {
            token = (co_await auth->getIdTokenResult(false)).token;
        } catch (const cloud::CloudFailure& failure) {
            if (failure.code() != QLatin1String("no-current-user")) throw;
        }
    }
    if (token.isEmpty()) throw CallableException(QStringLiteral("unauthenticated"), QStringLiteral("No hay sesion activa."));
    if (addressFailure) std::rethrow_exception(addressFailure);

    std::unique_ptr<QNetworkReply, LaterDelete> reply;
    try {
        if (!url->isValid() || url->scheme().isEmpty() || url->host().isEmpty())
            throw std::invalid_argument(("la direccion \"" + url->toString() + "\" no es valida").toStdString());
        QJsonObject body;
        body.insert(QStringLiteral("data"), encodeStrictly(data));
        QNetworkRequest request(*url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        reply.reset(network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& failure) {
        throw unreachable(QString::fromUtf8(failure.what()));
    }

    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* pending = reply.get();
    QObject::connect(&deadline, &QTimer::timeout, pending, [pending, &timedOut] {
        timedOut = true;
        pending->abort();
    });
    deadline.start(timeout);
    co_await qCoro(pending).waitForFinished();
    deadline.stop();

    if (timedOut)
        throw CallableException(QStringLiteral("deadline-exceeded"),
                                QStringLiteral("La llamada a %1 tardo demasiado.").arg(name));
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) throw unreachable(reply->errorString());
    const int status = statusAttribute.toInt();

    QJsonObject answer;
    const QByteArray raw = reply->readAll();
    if (!raw.isEmpty()) {
        const QString text = decodeBody(raw, reply->header(QNetworkRequest::ContentTypeHeader).toString());
        answer = QJsonDocument::fromJson(text.toUtf8()).object();  // not JSON, or not an object: empty
    }

    const QJsonValue error = answer.value(QStringLiteral("error"));
    if (error.isObject()) {
        const QJsonObject failure = error.toObject();
        const QJsonValue statusText = failure.value(QStringLiteral("status"));
        const QJsonValue message = failure.value(QStringLiteral("message"));
        throw CallableException(
            CallableException::codeFromStatus(statusText.isString() ? std::optional(statusText.toString()) : std::nullopt),
            message.isString() ? message.toString() : QStringLiteral("Fallo la llamada a %1.").arg(name),
            failure.value(QStringLiteral("details")));
    }
    if (status >= 200 && status <= 299) co_return resultMap(answer.value(QStringLiteral("result")));
    throw CallableException(codeOfHttpStatus(status), QStringLiteral("La llamada a %1 devolvio %2.").arg(name).arg(status));
}

}  // namespace velmorant
