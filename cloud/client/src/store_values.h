#pragma once
// Document data between the app's QVariant form and the service's typed wire form, and the order
// values sort in (as the service orders them, so local echoes land where the server will put them).

#include "velmorant/cloud/store_types.h"

#include <QJsonObject>
#include <QStringList>

namespace velmorant::cloud::store_detail {

// Throws the store's CloudFailure "invalid-argument" with `message`.
[[noreturn]] void invalidArgument(const QString& message);
// "a/b/c" → "a/b"; "" for a path without "/".
QString parentPath(const QString& path);

// Throws CloudFailure (store, invalid-argument) for a value of a kind the store does not keep.
QJsonObject toWire(const QVariant& value);
QJsonObject fieldsToWire(const QVariantMap& fields);
QVariant fromWire(const QJsonObject& value);
QVariantMap fieldsFromWire(const QJsonObject& fields);

bool isSentinel(const QVariant& value);
FieldSentinel sentinelOf(const QVariant& value);
// A server timestamp not yet committed: kept in local echoes, read by the app as null.
inline bool isPendingTimestamp(const QVariant& value) {
    return isSentinel(value) && sentinelOf(value).kind == FieldSentinel::Kind::serverTimestamp;
}
// The data as the app reads it: pending timestamps as null.
QVariantMap readable(const QVariantMap& data);

// "a.b" → {"a", "b"}; a segment may be written between backticks ("fcmTokens.`x.y`").
QStringList splitFieldPath(const QString& path);
// The wire form: segments joined by ".", backticked when they are not plain names.
QString joinFieldPath(const QStringList& segments);

const QVariant* findField(const QVariantMap& data, const QStringList& path);
void setField(QVariantMap& data, const QStringList& path, const QVariant& value);
void removeField(QVariantMap& data, const QStringList& path);

// The service's order: null < booleans < numbers < timestamps (a pending one after every real one)
// < texts < bytes < arrays < maps; 1 and 1.0 are equal.
int compareValues(const QVariant& a, const QVariant& b);
int kindRank(const QVariant& value);
bool isNumber(const QVariant& value);

}  // namespace velmorant::cloud::store_detail
