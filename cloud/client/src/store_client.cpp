/*
 * Ties the store client's parts together. The constructor fills the shared Private state and wires
 * the core's initialisation and each id token change to opening the local file, the listen socket
 * and the write queue. The entry points collection, doc, batch and runTransaction each call
 * ensureStarted first, and after that, settings can no longer change. post is the one-shot HTTP
 * path to the service: it attaches the signed-in user's token and turns the reply into its JSON
 * object or a thrown CloudFailure. The destructor aborts requests and the socket and settles each
 * pending write as cancelled.
 */
#include "velmorant/cloud/store_client.h"

#include "velmorant/cloud/tls_diagnostics.h"

#include "store_client_private.h"
#include "store_values.h"
#include "store_wire.h"
#include "store_writes.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkReply>

namespace velmorant::cloud {

using namespace store_detail;

namespace {

// Passed to setTransferTimeout, which aborts a post once no data has moved for 30 seconds.
constexpr int kStoreRequestTimeoutMs = 30000;

}  // namespace

StoreClient::StoreClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth, QObject* parent)
    : QObject(parent), d_(std::make_unique<Private>()) {
    d_->core = std::move(core);
    d_->auth = std::move(auth);
    d_->network = new QNetworkAccessManager(this);
    reportTlsFailures(d_->network);
    // Taken now so that onUserChanged can detect a later switch by comparison.
    d_->uid = currentUid();
    d_->reconnectDelayMs = kFirstReconnectDelayMs;
    d_->reconnectTimer.setSingleShot(true);
    // Both timers are single-shot: each reconnect or retry is started explicitly with the delay
    // current at that moment.
    connect(&d_->reconnectTimer, &QTimer::timeout, this, [this] { openSocket(); });
    d_->retryDelayMs = kFirstReconnectDelayMs;
    d_->retryTimer.setSingleShot(true);
    connect(&d_->retryTimer, &QTimer::timeout, this, [this] { pumpQueue(); });
    // Listeners and writes made before the core knew its service go out once it does.
    connect(d_->core.get(), &CloudCore::initialized, this, [this] {
        // A file that cannot be opened is only logged here; the client goes on without
        // persistence.
        try {
            openLocalFile();
        } catch (const CloudFailure& failure) {
            qWarning("velmorant store: %s", failure.what());
        }
        // An existing socket is left alone; openSocket itself does nothing while there are no
        // listeners.
        if (!d_->socket) openSocket();
        pumpQueue();
    });
    // Every new token (sign-in, sign-out, refresh) goes to the server, which decides each listener
    // again; the first one (the stored sign-in restored) lets the queue go.
    d_->auth->onIdTokenChanged(this, [this](const std::optional<AuthUser>&) {
        onUserChanged();
        // With thenTargets false, only the new token goes to the open socket; the targets already
        // sent stay.
        if (d_->open) startAuth(false);
        pumpQueue();
    });
}

StoreClient::~StoreClient() {
    // Coroutines resumed by the aborts below see this flag and throw "cancelled" instead of
    // reading their replies.
    d_->ending = true;
    d_->retryTimer.stop();
    // Requests in flight end now, and their network manager lives until the event loop has told
    // the coroutines awaiting them, which then finish rather than wait forever.
    d_->network->setParent(nullptr);
    for (QNetworkReply* reply : d_->network->findChildren<QNetworkReply*>()) reply->abort();
    d_->network->deleteLater();
    if (d_->socket) {
        d_->socket->disconnect(this);
        d_->socket->abort();
    }
    // Their callers resume here and touch nothing of this client; queued writes stay in the file.
    const auto pending = std::exchange(d_->pending, {});
    for (const auto& batch : pending) {
        // A nonzero localId means the batch has a row in the local file, so it is sent again at
        // the next start.
        batch->settlement->settle(std::make_exception_ptr(CloudFailure(
            FailureOrigin::store, QStringLiteral("cancelled"),
            batch->localId ? QStringLiteral("The store client ended first; the write stays queued for the next start.")
                           : QStringLiteral("The store client ended before the server committed the write."))));
    }
}

void StoreClient::setSettings(StoreSettings settings) {
    // Checked before the equality test, so an invalid size is refused even after the client has
    // started.
    if (settings.cacheSizeBytes != StoreSettings::unlimitedCacheSize &&
        settings.cacheSizeBytes < StoreSettings::minimumCacheSizeBytes)
        store_detail::invalidArgument(QStringLiteral("The cache size is at least %1 bytes, or unlimited.")
                                          .arg(StoreSettings::minimumCacheSizeBytes));
    // Equal settings are accepted at any time; only a real change after start is refused.
    if (settings == d_->settings) return;
    if (d_->started)
        throw CloudFailure(
            FailureOrigin::store, QStringLiteral("failed-precondition"),
            QStringLiteral(
                "The store client is in use already; its settings can only be changed before its first use."));
    d_->settings = settings;
    // Three cases: persistence off drops the open file; on with a file only rebounds its cache; on
    // without a file opens it now if the core is initialised, otherwise the initialized handler
    // opens it.
    if (!settings.persistenceEnabled)
        d_->local.reset();
    else if (d_->local)
        d_->local->setCacheBound(settings.cacheSizeBytes);
    // Opened now, so a file that cannot be opened fails here rather than at some later use.
    else if (d_->core->isInitialized())
        openLocalFile();
}

StoreSettings StoreClient::settings() const { return d_->settings; }

void StoreClient::ensureStarted() {
    if (d_->started) return;
    // Set before opening, so a file that fails to open is tried once here and not on every later
    // call.
    d_->started = true;
    if (d_->settings.persistenceEnabled && d_->core->isInitialized() && !d_->local) {
        try {
            openLocalFile();
        } catch (const CloudFailure& failure) {
            // Not at start-up (setSettings reports it there): the client goes on without the file.
            qWarning("velmorant store: %s", failure.what());
        }
    }
}

CollectionReference StoreClient::collection(const QString& path) {
    checkPath(path, false);
    ensureStarted();
    return CollectionReference(this, path);
}

DocumentReference StoreClient::doc(const QString& path) {
    checkPath(path, true);
    ensureStarted();
    return DocumentReference(this, path);
}

WriteBatch StoreClient::batch() {
    ensureStarted();
    return WriteBatch(this);
}

QCoro::Task<> StoreClient::runTransaction(TransactionBody body, int attempts) {
    ensureStarted();
    // Each attempt runs the body on a fresh Transaction. Only a commit refused with "aborted" is
    // retried: with attempts = 3, aborts on tries 1 and 2 retry and an abort on try 3 is rethrown.
    // Failures thrown by the body itself propagate at once.
    for (int attempt = 1;; ++attempt) {
        Transaction transaction(this);
        co_await body(transaction);
        try {
            co_await commitWrites(*transaction.batch_.writes_, transaction.reads_);
            co_return;
        } catch (const CloudFailure& failure) {
            if (failure.code() != QLatin1String("aborted") || attempt >= attempts) throw;
        }
    }
}

QString StoreClient::currentUid() const {
    const auto user = d_->auth->currentUser();
    return user ? user->uid : QString();
}

QCoro::Task<QJsonObject> StoreClient::post(QString route, QJsonObject body, std::optional<QString> asUid) {
    if (!d_->core->isInitialized())
        throw CloudFailure(FailureOrigin::store, QStringLiteral("failed-precondition"),
                           QStringLiteral("The cloud core is not initialised."));
    // The route is appended as text, so it must carry its own leading separator.
    QNetworkRequest request(QUrl(d_->core->serviceUrl().toString() + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(kStoreRequestTimeoutMs);
    // Lets the code after each co_await detect a client destroyed while suspended.
    QPointer<StoreClient> self(this);
    if (d_->auth->currentUser()) {
        const IdTokenResult token = co_await d_->auth->getIdTokenResult();
        if (!self)
            throw CloudFailure(FailureOrigin::store, QStringLiteral("cancelled"),
                               QStringLiteral("The store client has ended."));
        request.setRawHeader("Authorization", "Bearer " + token.token.toUtf8());
    }
    // Checked after the token wait, so a user switch during that wait is refused before anything
    // is sent.
    if (asUid && *asUid != currentUid())
        throw CloudFailure(FailureOrigin::store, QStringLiteral("unauthenticated"),
                           QStringLiteral("Another user is signed in now."));
    QPointer<QNetworkReply> reply = d_->network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_await qCoro(reply.data()).waitForFinished();
    // The reply is held by a QPointer because the destructor deletes its network manager; any of
    // these three cases means the client has ended.
    if (!self || d_->ending || !reply)
        throw CloudFailure(FailureOrigin::store, QStringLiteral("cancelled"),
                           QStringLiteral("The store client has ended."));
    // Deleted later, so the reply stays readable for the rest of this turn.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw CloudFailure(FailureOrigin::store, QStringLiteral("unavailable"), reply->errorString());
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonObject error = answer.value("error").toObject();
    if (!error.isEmpty()) {
        CloudFailure failure(FailureOrigin::store, canonicalCode(error.value("status").toString()),
                             error.value("message").toString(), error.value("details"));
        // Delay-seconds only; a date form is not sent by the service.
        throw failure.withRetryAfter(reply->rawHeader("Retry-After").trimmed().toInt());
    }
    // Unlike the file routes, any non-2xx reply without an error body is reported as "internal",
    // whatever its status.
    if (status.toInt() < 200 || status.toInt() > 299)
        throw CloudFailure(FailureOrigin::store, QStringLiteral("internal"),
                           QStringLiteral("The service answered %1.").arg(status.toInt()));
    co_return answer;
}

}  // namespace velmorant::cloud
