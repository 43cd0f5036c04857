/*
 * Turns the file service's HTTP exchanges into client values: object addresses, object metadata
 * read from JSON, and a finished reply turned into either its JSON object or a thrown storage
 * CloudFailure. replyObject is where a reply's outcome is judged. It prefers the code the service
 * put in its error body and falls back to codeForHttpStatus when the body carries none. No state
 * is kept between calls.
 */
#include "storage_wire.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace velmorant::cloud::storage_detail {
namespace {

// For a refusal without the service's error body (a proxy, or a connection closed early).
QString codeForHttpStatus(int status) {
    // Used only when the body has no "error" object. For example, a bare 413 becomes
    // "invalid-argument", and a 500 or any status not listed falls to "unknown".
    switch (status) {
    case 400:
    case 413: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("permission-denied");
    case 404: return QStringLiteral("not-found");
    case 429: return QStringLiteral("resource-exhausted");
    case 502:
    case 503:
    case 504: return QStringLiteral("unavailable");
    default: return QStringLiteral("unknown");
    }
}

QDateTime timeOf(const QJsonObject& json, const char* name) {
    QDateTime time = QDateTime::fromString(json.value(QLatin1String(name)).toString(), Qt::ISODateWithMs);
    // A missing or unparsable field gives a null QDateTime rather than a wrong time; valid times
    // are normalised to UTC.
    return time.isValid() ? time.toUTC() : QDateTime();
}

}  // namespace

CloudFailure storageFailure(QString code, QString message) {
    return CloudFailure(FailureOrigin::storage, std::move(code), std::move(message));
}

QUrl objectUrl(const QUrl& objectsUrl, const QString& path, const QByteArray& query) {
    // The whole path is percent-encoded, '/' included, so "a/b c" becomes the single segment
    // "a%2Fb%20c" after the objects URL.
    QByteArray encoded = objectsUrl.toEncoded() + '/' + QUrl::toPercentEncoding(path);
    if (!query.isEmpty()) encoded += '?' + query;
    // The built string is taken as already encoded, so a non-empty query must reach here in
    // encoded form.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

FullMetadata metadataFromJson(const QJsonObject& json) {
    FullMetadata metadata;
    metadata.fullPath = json.value(QLatin1String("name")).toString();
    // Keeps the text after the last '/': "photos/cat.png" gives "cat.png", and a path without '/'
    // is its own name.
    metadata.name = metadata.fullPath.section(QLatin1Char('/'), -1);
    metadata.bucket = json.value(QLatin1String("bucket")).toString();
    metadata.contentType = json.value(QLatin1String("contentType")).toString();
    // The size arrives as a JSON string; a missing or non-numeric value reads as 0.
    metadata.size = json.value(QLatin1String("size")).toString().toLongLong();
    metadata.timeCreated = timeOf(json, "timeCreated");
    metadata.updated = timeOf(json, "updated");
    const QJsonObject custom = json.value(QLatin1String("metadata")).toObject();
    // Values that are not JSON strings become empty strings.
    for (auto it = custom.begin(); it != custom.end(); ++it)
        metadata.customMetadata.insert(it.key(), it.value().toString());
    return metadata;
}

QJsonObject replyObject(QNetworkReply* reply, bool cancelled) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status means no response was received at all, as on a network error or an abort.
    if (!status.isValid()) {
        if (cancelled) throw storageFailure(QStringLiteral("cancelled"), QStringLiteral("The transfer was cancelled."));
        throw storageFailure(QStringLiteral("unavailable"), reply->errorString());
    }
    // A body that is not a JSON object yields an empty object, so the HTTP status alone decides
    // below.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonObject error = answer.value(QLatin1String("error")).toObject();
    const int code = status.toInt();
    if (!error.isEmpty()) {
        // "RESOURCE_EXHAUSTED" becomes "resource-exhausted", the same form codeForHttpStatus uses.
        QString canonical =
            error.value(QLatin1String("status")).toString().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        if (canonical.isEmpty()) canonical = codeForHttpStatus(code);
        // A missing or non-numeric Retry-After header reads as 0.
        CloudFailure failure(FailureOrigin::storage, canonical, error.value(QLatin1String("message")).toString(),
                             error.value(QLatin1String("details")));
        // Delay-seconds only; a date form is not sent by the service.
        throw failure.withRetryAfter(reply->rawHeader("Retry-After").trimmed().toInt());
    }
    // A non-2xx reply without an error body, such as a proxy's 503, becomes "unavailable" here.
    if (code < 200 || code > 299)
        throw storageFailure(codeForHttpStatus(code), QStringLiteral("The service answered %1.").arg(code));
    return answer;
}

}  // namespace velmorant::cloud::storage_detail
