#include "velmorant/cloud/callable_client.h"

#include "velmorant/cloud/cloud_failure.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velmorant::cloud {
namespace {

constexpr int kCallTimeoutMs = 70'000;

CloudFailure functionsFailure(QString code, QString message, QJsonValue details = {}) {
    return CloudFailure(FailureOrigin::functions, std::move(code), std::move(message), std::move(details));
}

}  // namespace

CallableClient::CallableClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth)
    : core_(std::move(core)), auth_(std::move(auth)), network_(std::make_unique<QNetworkAccessManager>()) {}

CallableClient::~CallableClient() = default;

QCoro::Task<QJsonValue> CallableClient::call(QString name, QJsonValue data) {
    if (!core_ || !core_->isInitialized())
        throw functionsFailure(QStringLiteral("failed-precondition"), QStringLiteral("The cloud core is not initialised."));
    if (!auth_ || !auth_->currentUser())
        throw functionsFailure(QStringLiteral("unauthenticated"), QStringLiteral("Nobody is signed in."));
    const IdTokenResult token = co_await auth_->getIdTokenResult(false);

    QNetworkRequest request(core_->functionUrl(name));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setRawHeader("Authorization", "Bearer " + token.token.toUtf8());
    request.setTransferTimeout(kCallTimeoutMs);
    QJsonObject body;
    body.insert(QStringLiteral("data"), data);
    QNetworkReply* reply = network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw functionsFailure(QStringLiteral("unavailable"), reply->errorString());
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonValue error = answer.value(QStringLiteral("error"));
    if (error.isObject()) {
        const QJsonObject failure = error.toObject();
        const QString code = failure.value(QStringLiteral("status")).toString().trimmed().toLower().replace('_', '-');
        throw functionsFailure(code.isEmpty() ? QStringLiteral("unknown") : code,
                               failure.value(QStringLiteral("message")).toString(), failure.value(QStringLiteral("details")));
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw functionsFailure(QStringLiteral("unknown"), QStringLiteral("The service answered %1.").arg(code));
    co_return answer.value(QStringLiteral("result"));
}

}  // namespace velmorant::cloud
