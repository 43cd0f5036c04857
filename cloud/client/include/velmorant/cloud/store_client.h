#pragma once
// The store client: documents and queries of the cloud service's document store. Published by
// the host under the plugin name "cloud_store" as a std::shared_ptr<StoreClient>. Failures are
// CloudFailure with origin store and the canonical codes ("permission-denied", "not-found", ...).
//
// Live listeners share one WebSocket. A write shows at once in every matching listener (with
// hasPendingWrites), its task completes when the server commits it, and a refused write is rolled
// back in those listeners. A dropped connection is resumed without an error: the listeners get
// the changes they missed. Every ID token change is carried to the server, which ends listeners
// the new token may no longer see with "permission-denied".
//
// Writes (set, update, remove, batches) wait in a queue while the service cannot be reached and
// are sent in order, one commit at a time, when it can; each carries a key that makes the server
// apply it once, also when it is sent again because its answer was lost. A write is shown and
// sent only while the user who made it is signed in. With persistence on (StoreSettings), the
// queue is kept in a file before the write call returns, so a later run sends what this one could
// not, and the documents and query results listeners got are cached there: a listener first shows
// what the cache has (metadata fromCache), then the server's answer. The cache is the signed-in
// user's alone: another user's entries are dropped when the user changes.

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_types.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::cloud {

class StoreClient;
class CollectionReference;
struct StoreListenerState;
struct PendingBatch;

// Ends a listener; destroying the handle does not. remove() may be called more than once.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    void remove();

private:
    friend class StoreClient;
    std::function<void()> remove_;
};

using QuerySnapshotListener = std::function<void(const QuerySnapshot&)>;
using DocumentSnapshotListener = std::function<void(const DocumentSnapshot&)>;
using StoreErrorListener = std::function<void(const CloudFailure&)>;

class DocumentReference {
public:
    DocumentReference() = default;
    QString id() const;
    QString path() const { return path_; }
    CollectionReference collection(const QString& id) const;

    QCoro::Task<DocumentSnapshot> get() const;
    // Replaces the document, or with merge changes only the fields the data names.
    QCoro::Task<> set(QVariantMap data, bool merge = false) const;
    // Keys are field paths ("notificationPrefs.chat"); "not-found" when the document is missing.
    QCoro::Task<> update(QVariantMap fields) const;
    QCoro::Task<> remove() const;
    ListenerRegistration onSnapshot(QObject* context, DocumentSnapshotListener listener,
                                    StoreErrorListener onError = {}) const;

private:
    friend class StoreClient;
    friend class CollectionReference;
    friend class WriteBatch;
    friend class Transaction;
    DocumentReference(StoreClient* client, QString path) : client_(client), path_(std::move(path)) {}
    StoreClient* client_ = nullptr;
    QString path_;
};

struct QueryFilter {
    QString field;
    QString op;  // "==", "!=", "<", "<=", ">", ">=", "in", "array-contains"
    QVariant value;
};

struct QueryOrder {
    QString field;
    bool descending = false;
};

class Query {
public:
    Query where(const QString& field, const QString& op, const QVariant& value) const;
    Query orderBy(const QString& field, bool descending = false) const;
    Query limit(qint64 count) const;

    QCoro::Task<QuerySnapshot> get() const;
    ListenerRegistration onSnapshot(QObject* context, QuerySnapshotListener listener,
                                    StoreErrorListener onError = {}) const;

    QString collectionPath() const { return collection_; }
    const QList<QueryFilter>& filters() const { return filters_; }
    const QList<QueryOrder>& orders() const { return orders_; }
    std::optional<qint64> limitCount() const { return limit_; }

protected:
    friend class StoreClient;
    friend struct StoreListenerState;
    Query(StoreClient* client, QString collection) : client_(client), collection_(std::move(collection)) {}
    StoreClient* client_ = nullptr;
    QString collection_;
    QList<QueryFilter> filters_;
    QList<QueryOrder> orders_;
    std::optional<qint64> limit_;
};

class CollectionReference : public Query {
public:
    QString id() const;
    QString path() const { return collection_; }
    // A reference with a new 20-character id.
    DocumentReference doc() const;
    DocumentReference doc(const QString& id) const;
    // Sets a new document with a new id and gives its reference once committed.
    QCoro::Task<DocumentReference> add(QVariantMap data) const;

private:
    friend class StoreClient;
    friend class DocumentReference;
    using Query::Query;
};

// Writes committed together: all or none.
class WriteBatch {
public:
    WriteBatch& set(const DocumentReference& document, QVariantMap data, bool merge = false);
    WriteBatch& update(const DocumentReference& document, QVariantMap fields);
    WriteBatch& remove(const DocumentReference& document);
    QCoro::Task<> commit();

private:
    friend class StoreClient;
    friend class Transaction;
    explicit WriteBatch(StoreClient* client) : client_(client) {}
    StoreClient* client_;
    std::shared_ptr<QList<PendingWrite>> writes_ = std::make_shared<QList<PendingWrite>>();
};

// Reads documents, then writes; committed only when nothing it read has changed since.
class Transaction {
public:
    QCoro::Task<DocumentSnapshot> get(DocumentReference document);
    Transaction& set(const DocumentReference& document, QVariantMap data, bool merge = false);
    Transaction& update(const DocumentReference& document, QVariantMap fields);
    Transaction& remove(const DocumentReference& document);

private:
    friend class StoreClient;
    explicit Transaction(StoreClient* client) : client_(client), batch_(client) {}
    StoreClient* client_;
    WriteBatch batch_;
    QList<std::pair<QString, QString>> reads_;  // path, version ("" when it did not exist)
};

struct StoreSettings {
    static constexpr qint64 unlimitedCacheSize = -1;
    static constexpr qint64 minimumCacheSizeBytes = 1 << 20;

    // Keeps queued writes and the cache in "<session folder>/store-<project>.sqlite3". Off: both
    // live in memory only, and listeners see only what the server sends.
    bool persistenceEnabled = false;
    // The bytes of cached documents and results (their stored form) the cache keeps at most, at
    // least minimumCacheSizeBytes, or unlimitedCacheSize. Queued writes do not count.
    qint64 cacheSizeBytes = 40 << 20;

    bool operator==(const StoreSettings&) const = default;
};

class StoreClient final : public QObject {
    Q_OBJECT
public:
    // The local file lives in the folder `auth` keeps its sign-in in.
    StoreClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth, QObject* parent = nullptr);
    // Writes still queued stay in the local file; their tasks fail with "cancelled".
    ~StoreClient() override;

    // Before the first use (collection, doc, batch, runTransaction); the same settings again are
    // accepted later. Throws CloudFailure (store): "invalid-argument" for a cache size out of
    // range, "failed-precondition" for a change after the first use, "unavailable" when the local
    // file cannot be opened.
    void setSettings(StoreSettings settings);
    StoreSettings settings() const;

    CollectionReference collection(const QString& path);
    DocumentReference doc(const QString& path);
    WriteBatch batch();

    // Runs `body` and commits its writes with what it read; when another writer changed those
    // documents first ("aborted"), runs it again, at most `attempts` times in all.
    using TransactionBody = std::function<QCoro::Task<>(Transaction&)>;
    QCoro::Task<> runTransaction(TransactionBody body, int attempts = 5);

    // Whether the listen connection is open (tests; diagnostics).
    bool isListening() const;
    // Drops the listen connection as a network fault would (tests); it comes back by itself.
    void dropListenConnection();

signals:
    void listenConnectionChanged(bool open);

private:
    friend class DocumentReference;
    friend class Query;
    friend class CollectionReference;
    friend class WriteBatch;
    friend class Transaction;
    struct Private;

    // With `asUid`, fails (retryably) unless that user is the one signed in when it is sent.
    QCoro::Task<QJsonObject> post(QString route, QJsonObject body, std::optional<QString> asUid = std::nullopt);
    QCoro::Task<> commitWrites(QList<PendingWrite> writes, QList<std::pair<QString, QString>> reads);
    QCoro::Task<> commitTransaction(std::shared_ptr<PendingBatch> batch, QJsonArray reads);
    void ensureStarted();
    void openLocalFile();
    void pumpQueue();
    QCoro::Task<> sendQueued();
    void committed(const std::shared_ptr<PendingBatch>& batch);
    void refused(const std::shared_ptr<PendingBatch>& batch, std::exception_ptr failure);
    QString currentUid() const;
    void onUserChanged();
    void goOffline();
    void seed(const std::shared_ptr<StoreListenerState>& state, bool evenWhenNothingCached);
    void keepInCache(const StoreListenerState& state, const QJsonObject& snapshot);
    ListenerRegistration listen(QObject* context, std::shared_ptr<StoreListenerState> state);
    void stopListening(qint64 targetId);
    void openSocket();
    void startAuth(bool thenTargets);
    QCoro::Task<> sendAuth(bool thenTargets);
    void sendTarget(StoreListenerState& state);
    void sendMessage(const QJsonObject& message);
    void onMessage(const QJsonObject& message);
    void applySnapshot(StoreListenerState& state, const QJsonObject& snapshot);
    void refreshAll();
    // Only the listeners a local write can change: its documents' own and their collections' queries.
    void refreshFor(const PendingBatch& batch);
    void refresh(const std::shared_ptr<StoreListenerState>& state);
    std::optional<QVariantMap> localVersion(const QString& path, const std::optional<QVariantMap>& server,
                                            bool& pending) const;

    std::unique_ptr<Private> d_;
};

}  // namespace velmorant::cloud
