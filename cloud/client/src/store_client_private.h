#pragma once
// The store client's inner state, shared by its parts: the client (store_client.cpp), its listen
// socket (store_listen_channel.cpp), its cache of views (store_client_cache.cpp) and its write
// queue (store_write_queue.cpp).

#include "local_view.h"
#include "store_local_file.h"
#include "velmorant/cloud/store_client.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <coroutine>
#include <exception>
#include <map>

namespace velmorant::cloud {

// One live listener: its view of the target (from the server, or from the cache until the server
// answers) and what the app last saw.
struct StoreListenerState {
    struct ServerDocument {
        QString path;
        QVariantMap data;
    };
    qint64 targetId = 0;
    bool isQuery = false;
    QString documentPath;
    Query query{nullptr, QString()};
    QString queryKey;                                            // the query's wire form: its key in the cache
    std::shared_ptr<const store_detail::LocalQuery> localQuery;  // made at the first refresh
    QPointer<QObject> context;
    DocumentSnapshotListener onDocument;
    QuerySnapshotListener onQuery;
    StoreErrorListener onError;

    bool hasView = false;         // a result to show has come, from the server or the cache
    bool current = false;         // it came from the server on the open connection
    bool awaitingAnswer = false;  // the target went to the server on the open connection, unanswered yet
    std::optional<ServerDocument> serverDocument;
    QList<ServerDocument> serverResult;

    bool delivered = false;
    QList<DocumentSnapshot> shown;
    SnapshotMetadata shownMetadata;
    std::optional<DocumentSnapshot> shownDocument;
};

namespace store_detail {

// Throws CloudFailure (store, invalid-argument) unless `path` is a well-formed document or collection path.
void checkPath(const QString& path, bool document);
// 20 characters from A-Z a-z 0-9.
QString newDocumentId();
constexpr int kFirstReconnectDelayMs = 100;
constexpr int kLongestReconnectDelayMs = 5000;

// The end of a write as its caller awaits it: committed, or refused with a failure. Resumes the
// caller once; the caller touches nothing of the client afterwards, so a client may settle its
// writes while it ends.
class WriteSettlement {
public:
    void settle(std::exception_ptr failure = nullptr) {
        if (done_) return;
        done_ = true;
        failure_ = std::move(failure);
        if (auto waiter = std::exchange(waiter_, {})) waiter.resume();
    }

    // co_await WriteSettlement::wait(settlement). Awaiters are copied on the way; copies share the state.
    struct Awaiter {
        std::shared_ptr<WriteSettlement> settlement;
        bool await_ready() const noexcept { return settlement->done_; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { settlement->waiter_ = waiter; }
        void await_resume() const {
            if (settlement->failure_) std::rethrow_exception(settlement->failure_);
        }
    };
    static Awaiter wait(std::shared_ptr<WriteSettlement> settlement) { return Awaiter{std::move(settlement)}; }

private:
    bool done_ = false;
    std::exception_ptr failure_;
    std::coroutine_handle<> waiter_;
};

}  // namespace store_detail

struct PendingBatch {
    QList<PendingWrite> writes;
    QJsonArray wire;
    QString uid;            // who made it: it shows and is sent only while they are signed in
    QString writeId;        // the key that makes the server apply it once
    bool queued = false;    // sent by the queue (a transaction's commit is sent by its own call)
    qint64 localId = 0;     // its row in the local file; 0 when not kept there
    int serviceFaults = 0;  // answers that were the service's own failure, this run and earlier ones
    QString setAside;       // why the queue gave up on it: its row stays in the local file
    bool sending = false;
    qint64 syncId = 0;  // the sync that follows its commit on the listen socket; 0 before
    std::shared_ptr<store_detail::WriteSettlement> settlement = std::make_shared<store_detail::WriteSettlement>();
};

struct StoreClient::Private {
    std::shared_ptr<CloudCore> core;
    std::shared_ptr<AuthClient> auth;
    QNetworkAccessManager* network = nullptr;
    QWebSocket* socket = nullptr;
    QTimer reconnectTimer;
    int reconnectDelayMs = 0;
    bool open = false;
    bool authSent = false;
    // The service could not be reached at the last try: listeners show what this machine has.
    bool offline = false;
    QString socketUid;  // whom the server says the listen socket acts for
    qint64 nextTargetId = 1;
    qint64 nextSyncId = 1;
    std::map<qint64, std::shared_ptr<StoreListenerState>> listeners;
    // Listeners that ended before the server answered their target. The server answers every target
    // it was sent, so that answer still comes: the cache keeps it (a document the service reports
    // missing is missing at the next start too), nobody is told.
    std::map<qint64, std::shared_ptr<StoreListenerState>> unanswered;
    // Every write not yet committed (of any user), and committed ones awaiting their sync, in order.
    QList<std::shared_ptr<PendingBatch>> pending;

    StoreSettings settings;
    bool started = false;
    std::unique_ptr<store_detail::StoreLocalFile> local;
    QString uid;  // the signed-in user the cache and the echoes are for; empty: nobody

    bool ending = false;  // the client is being destroyed: resumed requests stop at once
    bool pumping = false;
    QDeadlineTimer heldUntil{0};  // a refusal for now holds the queue until then
    QTimer retryTimer;
    int retryDelayMs = 0;
};

}  // namespace velmorant::cloud
