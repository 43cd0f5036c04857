#pragma once
// What the store client hands the app. Document data is a QVariantMap: integers qint64, reals
// double, timestamps QDateTime (UTC), null a std::nullptr_t QVariant, bytes QByteArray, arrays
// QVariantList, maps QVariantMap, geo points QVariantMap {latitude, longitude}.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace velmorant::cloud {

// A value the server computes when it commits a write. Put one in the data of set, update or
// add through the FieldValue helpers.
struct FieldSentinel {
    enum class Kind { serverTimestamp, arrayUnion, arrayRemove, increment, deleteField };
    Kind kind = Kind::serverTimestamp;
    QVariant operand;  // the elements (QVariantList) or the number to add
};

namespace FieldValue {
QVariant serverTimestamp();
QVariant arrayUnion(QVariantList elements);
QVariant arrayRemove(QVariantList elements);
QVariant increment(QVariant number);  // qint64 or double
QVariant deleteField();
}  // namespace FieldValue

// One write as the app asked for it, waiting to be committed.
struct PendingWrite {
    enum class Kind { set, merge, update, remove };
    QString path;
    Kind kind = Kind::set;
    QVariantMap data;  // for update, keys are field paths
};

struct SnapshotMetadata {
    // A write of this client is not committed yet and shows here already.
    bool hasPendingWrites = false;
    // What shows came from this machine (the cache, before the server's answer) or the listen
    // connection is down: it may be behind the server.
    bool fromCache = false;
    bool operator==(const SnapshotMetadata&) const = default;
};

struct DocumentSnapshot {
    QString id;
    QString path;
    bool exists = false;
    // A pending server timestamp reads as null here.
    QVariantMap data;
    SnapshotMetadata metadata;
};

struct DocumentChange {
    enum class Type { added, modified, removed };
    Type type = Type::added;
    DocumentSnapshot document;
    int oldIndex = -1;
    int newIndex = -1;
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents;
    // Applied in order to the previous snapshot's documents, each gives the next.
    QList<DocumentChange> changes;
    SnapshotMetadata metadata;
};

}  // namespace velmorant::cloud

Q_DECLARE_METATYPE(velmorant::cloud::FieldSentinel)
