#pragma once
// The store's wire forms the client's parts share: a query as the service reads it, a stored
// document as the app reads it, and the service's error codes as the app names them.

#include "velmorant/cloud/store_client.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace velmorant::cloud::store_detail {

// The last segment of a path: a document's or collection's id.
QString lastSegment(const QString& path);
// "PERMISSION_DENIED" -> "permission-denied".
QString canonicalCode(const QString& status);
// The query operators the app writes ("==", "array-contains", ...) by their wire names.
const QMap<QString, QString>& operatorNames();
QJsonObject queryToWire(const Query& query);
// A stored document as the app reads it; `document` is empty when there is none.
DocumentSnapshot snapshotOf(const QString& path, const QJsonObject& document);

}  // namespace velmorant::cloud::store_detail
