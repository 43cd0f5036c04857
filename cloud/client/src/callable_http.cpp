/*
 * Sends one JSON POST to a callable function address and sorts the answer into a CallableReply.
 * The answer can be a timeout, a network fault with no HTTP status, a failure described by the
 * body's "error" object, a 2xx result, or a failure whose code comes from the HTTP status alone.
 * The body is decoded with the charset its content type names before it is parsed as JSON. Status
 * strings from error objects and bare HTTP codes both become lowercase, hyphenated code names
 * through the two mapping functions.
 */
#include "velmorant/cloud/callable_http.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

namespace velmorant::cloud {
namespace {

// The charset the content type names; UTF-8 (JSON's own encoding) when it names none, so accented
// names arrive intact.
QString decodeBody(const QByteArray& body, const QString& contentType) {
    // Captures the charset value with or without quotes and stops at a quote, semicolon or space,
    // so `application/json; charset="ISO-8859-1"` yields ISO-8859-1. Being static, the pattern is
    // compiled once.
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetPattern.match(contentType);
    const QByteArray charset = match.hasMatch() ? match.captured(1).toLatin1() : QByteArrayLiteral("utf-8");
    QStringDecoder decoder(charset.constData());
    // A charset name the decoder does not know falls back to UTF-8 instead of leaving an invalid
    // decoder.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

// Lets a unique_ptr release the network reply through deleteLater, so the reply is destroyed from
// the event loop rather than at the point where the pointer goes out of scope.
struct LaterDelete {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

// A missing or empty status gives "unknown". Otherwise the text is trimmed and lowercased, and
// underscores become hyphens, so " PERMISSION_DENIED" becomes "permission-denied".
QString callableCodeFromStatus(const std::optional<QString>& status) {
    if (!status || status->isEmpty()) return QStringLiteral("unknown");
    return status->trimmed().toLower().replace(u'_', u'-');
}

// Any status not listed, 2xx included, maps to "unknown".
QString callableCodeOfHttpStatus(int status) {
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

// Every argument is taken by value, so the coroutine frame keeps its own copies across the
// suspension below.
QCoro::Task<CallableReply> postCallable(std::shared_ptr<QNetworkAccessManager> network, QUrl url, QString idToken,
                                        QJsonValue data, std::chrono::milliseconds timeout) {
    CallableReply reply;
    QJsonObject body;
    body.insert(QStringLiteral("data"), data);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setRawHeader("Authorization", "Bearer " + idToken.toUtf8());
    std::unique_ptr<QNetworkReply, LaterDelete> answer(
        network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));

    bool timedOut = false;
    // The timer and the flag live in the coroutine frame. The connection uses the reply as its
    // context, and the timer is stopped as soon as the wait ends, so the lambda cannot fire after
    // the flag is gone.
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* pending = answer.get();
    QObject::connect(&deadline, &QTimer::timeout, pending, [pending, &timedOut] {
        timedOut = true;
        // Aborting finishes the reply, which ends the wait below.
        pending->abort();
    });
    deadline.start(timeout);
    co_await qCoro(pending).waitForFinished();
    deadline.stop();

    // Checked first, because an aborted reply also carries no HTTP status and would otherwise be
    // reported as a network error.
    if (timedOut) {
        reply.outcome = CallableReply::Outcome::timedOut;
        co_return reply;
    }
    const QVariant status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP response arrived. Only the error text is set, and the outcome keeps
    // its default.
    if (!status.isValid()) {
        reply.networkError = answer->errorString();
        co_return reply;
    }
    reply.httpStatus = status.toInt();

    QJsonObject object;
    const QByteArray raw = answer->readAll();
    if (!raw.isEmpty()) {
        const QString text = decodeBody(raw, answer->header(QNetworkRequest::ContentTypeHeader).toString());
        // The text is encoded back to UTF-8 because fromJson takes bytes.
        object = QJsonDocument::fromJson(text.toUtf8()).object();  // not JSON, or not an object: empty
    }
    const QJsonValue error = object.value(QStringLiteral("error"));
    // An error object decides the outcome whatever the HTTP status is, even a 2xx.
    if (error.isObject()) {
        const QJsonObject failure = error.toObject();
        const QJsonValue statusText = failure.value(QStringLiteral("status"));
        const QJsonValue message = failure.value(QStringLiteral("message"));
        reply.outcome = CallableReply::Outcome::failed;
        reply.fromErrorObject = true;
        // A non-string "status" field maps to "unknown".
        reply.code =
            callableCodeFromStatus(statusText.isString() ? std::optional(statusText.toString()) : std::nullopt);
        if (message.isString()) reply.message = message.toString();
        reply.details = failure.value(QStringLiteral("details"));
        co_return reply;
    }
    // A 2xx reply with no "result" key yields an undefined result value.
    if (reply.httpStatus >= 200 && reply.httpStatus <= 299) {
        reply.outcome = CallableReply::Outcome::result;
        reply.result = object.value(QStringLiteral("result"));
        co_return reply;
    }
    // For example, a 503 with an empty or non-JSON body ends here with the code "unavailable".
    reply.outcome = CallableReply::Outcome::failed;
    reply.code = callableCodeOfHttpStatus(reply.httpStatus);
    co_return reply;
}

}  // namespace velmorant::cloud
