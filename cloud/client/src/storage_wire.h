#pragma once
// The file routes' wire forms on the client side: addresses, replies and refusals.

#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/storage_types.h"

#include <QJsonObject>
#include <QUrl>
#include <optional>

class QNetworkReply;

namespace velmorant::cloud::storage_detail {

CloudFailure storageFailure(QString code, QString message);

// "<objects>/<path with every reserved character, '/' included, percent-encoded>".
QUrl objectUrl(const QUrl& objectsUrl, const QString& path, const QByteArray& query = {});

FullMetadata metadataFromJson(const QJsonObject& json);

// The reply's decoded JSON object, or the failure it stands for: the service's "error"."status"
// (with its details and Retry-After) when it sent one, else one read from the HTTP status; no HTTP
// status at all is "unavailable" (or "cancelled" when the caller aborted it).
QJsonObject replyObject(QNetworkReply* reply, bool cancelled);

}  // namespace velmorant::cloud::storage_detail
