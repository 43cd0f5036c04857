#pragma once
// The store client's file on this machine (one SQLite file per project): the writes not yet
// committed, in the order they were made, and a cache of the documents and query results the
// server last gave, bounded in size, the least recently used going first. Cache entries belong to
// one signed-in user each.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velmorant::server {
class SqliteDatabase;
}

namespace velmorant::cloud::store_detail {

// A batch of writes kept until the server has committed it.
struct QueuedBatch {
    qint64 id = 0;
    QString uid;        // who made it; empty: nobody was signed in
    QString writeId;    // the key that makes the server apply it once
    QJsonArray writes;  // writeToStorage forms
    int failures = 0;   // answers that were the service's own fault ("internal", "unknown")
};

// A cached document: its wire fields, or none when the server said it does not exist.
struct CachedDocument {
    QString path;
    std::optional<QJsonObject> fields;
};

class StoreLocalFile {
public:
    // Opens or makes the file (readable by this user only). `cacheBytes` < 0: no bound.
    // Throws CloudFailure (store, unavailable) when it cannot.
    StoreLocalFile(const QString& file, qint64 cacheBytes);
    ~StoreLocalFile();
    StoreLocalFile(const StoreLocalFile&) = delete;
    StoreLocalFile& operator=(const StoreLocalFile&) = delete;

    void setCacheBound(qint64 cacheBytes);

    // The queue. Every call is durable when it returns; failures throw CloudFailure (store, unavailable).
    qint64 enqueue(const QString& uid, const QString& writeId, const QJsonArray& writes);
    void dequeue(qint64 id);
    // The batches still to send, oldest first (those set aside are not among them).
    QList<QueuedBatch> queued();
    // Counts one more failure on the service's side for a queued batch; gives the new count.
    int countServerFailure(qint64 id);
    // Keeps the batch in the file with `reason` (for a person to look at), never to be sent again.
    void setAside(qint64 id, const QString& reason);

    // The cache. Reads count as uses.
    void keepDocument(const QString& uid, const CachedDocument& document);
    // A query's whole result as paths in order, with the documents that changed since the last one kept.
    void keepResult(const QString& uid, const QString& queryKey, const QStringList& paths,
                    const QList<CachedDocument>& changed);
    std::optional<CachedDocument> document(const QString& uid, const QString& path);
    std::optional<QList<CachedDocument>> result(const QString& uid, const QString& queryKey);
    // Every cached existing document directly inside a collection.
    QList<CachedDocument> collection(const QString& uid, const QString& collectionPath);
    // Drops the cache of every other user (their queued writes stay).
    void forgetAllBut(const QString& uid);
    qint64 cachedBytes() const { return cachedBytes_; }

private:
    void addQueueColumns();
    void putDocument(const QString& uid, const CachedDocument& document, qint64 use);
    void removeDocument(const QString& uid, const QString& path);
    void removeResult(const QString& uid, const QString& queryKey);
    void touchResult(const QString& uid, const QString& queryKey, const QString& pathsJson, qint64 use);
    void evict();
    qint64 nextUse() { return ++lastUse_; }

    std::unique_ptr<server::SqliteDatabase> db_;
    qint64 bound_ = -1;
    qint64 cachedBytes_ = 0;
    qint64 lastUse_ = 0;
};

}  // namespace velmorant::cloud::store_detail
