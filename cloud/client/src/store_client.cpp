#include "velmorant/cloud/store_client.h"

#include "velmorant/cloud/tls_diagnostics.h"

#include "local_view.h"
#include "store_client_private.h"
#include "store_values.h"
#include "store_writes.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace velmorant::cloud {

using namespace store_detail;

namespace {

constexpr int kStoreRequestTimeoutMs = 30000;

QString lastSegment(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

}  // namespace

namespace store_detail {

// Non-empty segments; a document path has an even count, a collection path an odd one.
void checkPath(const QString& path, bool document) {
    const QStringList segments = path.split('/');
    const bool wellFormed = !path.isEmpty() && std::none_of(segments.begin(), segments.end(), [](const QString& s) { return s.isEmpty(); });
    if (!wellFormed || (segments.size() % 2 == 0) != document)
        store_detail::invalidArgument(QStringLiteral("\"%1\" is not a %2 path.").arg(path, document ? QStringLiteral("document") : QStringLiteral("collection")));
}

QString newDocumentId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 20; ++i) id += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return id;
}

}  // namespace store_detail

namespace {

QString canonicalCode(const QString& status) { return status.toLower().replace('_', '-'); }

const QMap<QString, QString>& operatorNames() {
    static const QMap<QString, QString> names{{"==", "EQUAL"},         {"!=", "NOT_EQUAL"},
                                              {"<", "LESS_THAN"},      {"<=", "LESS_THAN_OR_EQUAL"},
                                              {">", "GREATER_THAN"},   {">=", "GREATER_THAN_OR_EQUAL"},
                                              {"in", "IN"},            {"array-contains", "ARRAY_CONTAINS"}};
    return names;
}

QJsonObject queryToWire(const Query& query) {
    const QString collection = query.collectionPath();
    QJsonObject structured{{"from", QJsonArray{QJsonObject{{"collectionId", lastSegment(collection)}}}}};
    QJsonArray filters;
    for (const auto& filter : query.filters()) {
        filters.append(QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", joinFieldPath(splitFieldPath(filter.field))}}},
                                                              {"op", operatorNames().value(filter.op)},
                                                              {"value", toWire(filter.value)}}}});
    }
    if (!filters.isEmpty())
        structured["where"] = QJsonObject{{"compositeFilter", QJsonObject{{"op", "AND"}, {"filters", filters}}}};
    QJsonArray orders;
    for (const auto& order : query.orders()) {
        orders.append(QJsonObject{{"field", QJsonObject{{"fieldPath", joinFieldPath(splitFieldPath(order.field))}}},
                                  {"direction", order.descending ? "DESCENDING" : "ASCENDING"}});
    }
    if (!orders.isEmpty()) structured["orderBy"] = orders;
    if (query.limitCount()) structured["limit"] = double(*query.limitCount());
    return {{"parent", store_detail::parentPath(collection)}, {"structuredQuery", structured}};
}

// A stored document as the app reads it; `document` is empty when there is none.
DocumentSnapshot snapshotOf(const QString& path, const QJsonObject& document) {
    DocumentSnapshot snapshot;
    snapshot.id = lastSegment(path);
    snapshot.path = path;
    snapshot.exists = !document.isEmpty();
    if (snapshot.exists) snapshot.data = fieldsFromWire(document.value("fields").toObject());
    return snapshot;
}

}  // namespace

void ListenerRegistration::remove() {
    if (auto remove = std::exchange(remove_, nullptr)) remove();
}

// ---- references -------------------------------------------------------------------------------

QString DocumentReference::id() const { return lastSegment(path_); }

CollectionReference DocumentReference::collection(const QString& id) const {
    const QString path = path_ + '/' + id;
    checkPath(path, false);
    return CollectionReference(client_, path);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get() const {
    const QString path = path_;
    QJsonObject request;
    request.insert(QStringLiteral("name"), path);
    const QJsonObject reply = co_await client_->post(QStringLiteral("/v1/store:get"), request);
    co_return snapshotOf(path, reply.value("document").toObject());
}

QCoro::Task<> DocumentReference::set(QVariantMap data, bool merge) const {
    return client_->commitWrites({{path_, merge ? PendingWrite::Kind::merge : PendingWrite::Kind::set, std::move(data)}}, {});
}

QCoro::Task<> DocumentReference::update(QVariantMap fields) const {
    if (fields.isEmpty()) store_detail::invalidArgument(QStringLiteral("An update names at least one field."));
    return client_->commitWrites({{path_, PendingWrite::Kind::update, std::move(fields)}}, {});
}

QCoro::Task<> DocumentReference::remove() const {
    return client_->commitWrites({{path_, PendingWrite::Kind::remove, {}}}, {});
}

ListenerRegistration DocumentReference::onSnapshot(QObject* context, DocumentSnapshotListener listener,
                                                   StoreErrorListener onError) const {
    auto state = std::make_shared<StoreListenerState>();
    state->documentPath = path_;
    state->context = context;
    state->onDocument = std::move(listener);
    state->onError = std::move(onError);
    return client_->listen(context, state);
}

Query Query::where(const QString& field, const QString& op, const QVariant& value) const {
    if (!operatorNames().contains(op)) store_detail::invalidArgument(QStringLiteral("\"%1\" is not a query operator.").arg(op));
    splitFieldPath(field);
    Query next = *this;
    next.filters_.append({field, op, value});
    return next;
}

Query Query::orderBy(const QString& field, bool descending) const {
    splitFieldPath(field);
    Query next = *this;
    next.orders_.append({field, descending});
    return next;
}

Query Query::limit(qint64 count) const {
    if (count < 1) store_detail::invalidArgument(QStringLiteral("A limit is at least 1."));
    Query next = *this;
    next.limit_ = count;
    return next;
}

QCoro::Task<QuerySnapshot> Query::get() const {
    const QJsonObject reply = co_await client_->post(QStringLiteral("/v1/store:runQuery"), queryToWire(*this));
    QuerySnapshot snapshot;
    for (const auto& value : reply.value("documents").toArray()) {
        const QJsonObject document = value.toObject();
        const DocumentSnapshot doc = snapshotOf(document.value("name").toString(), document);
        snapshot.changes.append({DocumentChange::Type::added, doc, -1, int(snapshot.documents.size())});
        snapshot.documents.append(doc);
    }
    co_return snapshot;
}

ListenerRegistration Query::onSnapshot(QObject* context, QuerySnapshotListener listener, StoreErrorListener onError) const {
    // Refuses values the store cannot take before anything is sent; also the result's cache key.
    const QJsonObject wire = queryToWire(*this);
    auto state = std::make_shared<StoreListenerState>();
    state->isQuery = true;
    state->query = *this;
    state->queryKey = QString::fromUtf8(QJsonDocument(wire).toJson(QJsonDocument::Compact));
    state->context = context;
    state->onQuery = std::move(listener);
    state->onError = std::move(onError);
    return client_->listen(context, state);
}

QString CollectionReference::id() const { return lastSegment(collection_); }

DocumentReference CollectionReference::doc() const { return doc(newDocumentId()); }

DocumentReference CollectionReference::doc(const QString& id) const {
    const QString path = collection_ + '/' + id;
    checkPath(path, true);
    return DocumentReference(client_, path);
}

QCoro::Task<DocumentReference> CollectionReference::add(QVariantMap data) const {
    const DocumentReference document = doc();
    co_await document.set(std::move(data));
    co_return document;
}

WriteBatch& WriteBatch::set(const DocumentReference& document, QVariantMap data, bool merge) {
    writes_->append({document.path(), merge ? PendingWrite::Kind::merge : PendingWrite::Kind::set, std::move(data)});
    return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& document, QVariantMap fields) {
    if (fields.isEmpty()) store_detail::invalidArgument(QStringLiteral("An update names at least one field."));
    writes_->append({document.path(), PendingWrite::Kind::update, std::move(fields)});
    return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& document) {
    writes_->append({document.path(), PendingWrite::Kind::remove, {}});
    return *this;
}

QCoro::Task<> WriteBatch::commit() {
    return client_->commitWrites(*writes_, {});
}

QCoro::Task<DocumentSnapshot> Transaction::get(DocumentReference document) {
    QJsonObject request;
    request.insert(QStringLiteral("name"), document.path());
    const QJsonObject reply = co_await client_->post(QStringLiteral("/v1/store:get"), request);
    const QJsonObject stored = reply.value("document").toObject();
    reads_.append({document.path(), stored.value("updateTime").toString()});
    co_return snapshotOf(document.path(), stored);
}

Transaction& Transaction::set(const DocumentReference& document, QVariantMap data, bool merge) {
    batch_.set(document, std::move(data), merge);
    return *this;
}

Transaction& Transaction::update(const DocumentReference& document, QVariantMap fields) {
    batch_.update(document, std::move(fields));
    return *this;
}

Transaction& Transaction::remove(const DocumentReference& document) {
    batch_.remove(document);
    return *this;
}

// ---- the client --------------------------------------------------------------------------------

StoreClient::StoreClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth, QObject* parent)
    : QObject(parent), d_(std::make_unique<Private>()) {
    d_->core = std::move(core);
    d_->auth = std::move(auth);
    d_->network = new QNetworkAccessManager(this);
    reportTlsFailures(d_->network);
    d_->uid = currentUid();
    d_->reconnectDelayMs = kFirstReconnectDelayMs;
    d_->reconnectTimer.setSingleShot(true);
    connect(&d_->reconnectTimer, &QTimer::timeout, this, [this] { openSocket(); });
    d_->retryDelayMs = kFirstReconnectDelayMs;
    d_->retryTimer.setSingleShot(true);
    connect(&d_->retryTimer, &QTimer::timeout, this, [this] { pumpQueue(); });
    // Listeners and writes made before the core knew its service go out once it does.
    connect(d_->core.get(), &CloudCore::initialized, this, [this] {
        try {
            openLocalFile();
        } catch (const CloudFailure& failure) {
            qWarning("velmorant store: %s", failure.what());
        }
        if (!d_->socket) openSocket();
        pumpQueue();
    });
    // Every new token (sign-in, sign-out, refresh) goes to the server, which decides each listener
    // again; the first one (the stored sign-in restored) lets the queue go.
    d_->auth->onIdTokenChanged(this, [this](const std::optional<AuthUser>&) {
        onUserChanged();
        if (d_->open) startAuth(false);
        pumpQueue();
    });
}

StoreClient::~StoreClient() {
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
        batch->settlement->settle(std::make_exception_ptr(CloudFailure(
            FailureOrigin::store, QStringLiteral("cancelled"),
            batch->localId ? QStringLiteral("The store client ended first; the write stays queued for the next start.")
                           : QStringLiteral("The store client ended before the server committed the write."))));
    }
}

void StoreClient::setSettings(StoreSettings settings) {
    if (settings.cacheSizeBytes != StoreSettings::unlimitedCacheSize && settings.cacheSizeBytes < StoreSettings::minimumCacheSizeBytes)
        store_detail::invalidArgument(QStringLiteral("The cache size is at least %1 bytes, or unlimited.").arg(StoreSettings::minimumCacheSizeBytes));
    if (settings == d_->settings) return;
    if (d_->started)
        throw CloudFailure(FailureOrigin::store, QStringLiteral("failed-precondition"),
                           QStringLiteral("The store client is in use already; its settings can only be changed before its first use."));
    d_->settings = settings;
    if (!settings.persistenceEnabled) d_->local.reset();
    else if (d_->local) d_->local->setCacheBound(settings.cacheSizeBytes);
    // Opened now, so a file that cannot be opened fails here rather than at some later use.
    else if (d_->core->isInitialized()) openLocalFile();
}

StoreSettings StoreClient::settings() const { return d_->settings; }

void StoreClient::ensureStarted() {
    if (d_->started) return;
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

bool StoreClient::isListening() const { return d_->open; }

void StoreClient::dropListenConnection() {
    if (d_->socket) d_->socket->abort();
}

QCoro::Task<> StoreClient::runTransaction(TransactionBody body, int attempts) {
    ensureStarted();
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
    if (!d_->core->isInitialized()) throw CloudFailure(FailureOrigin::store, QStringLiteral("failed-precondition"),
                                                       QStringLiteral("The cloud core is not initialised."));
    QNetworkRequest request(QUrl(d_->core->serviceUrl().toString() + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(kStoreRequestTimeoutMs);
    QPointer<StoreClient> self(this);
    if (d_->auth->currentUser()) {
        const IdTokenResult token = co_await d_->auth->getIdTokenResult();
        if (!self) throw CloudFailure(FailureOrigin::store, QStringLiteral("cancelled"), QStringLiteral("The store client has ended."));
        request.setRawHeader("Authorization", "Bearer " + token.token.toUtf8());
    }
    if (asUid && *asUid != currentUid())
        throw CloudFailure(FailureOrigin::store, QStringLiteral("unauthenticated"), QStringLiteral("Another user is signed in now."));
    QPointer<QNetworkReply> reply = d_->network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_await qCoro(reply.data()).waitForFinished();
    if (!self || d_->ending || !reply)
        throw CloudFailure(FailureOrigin::store, QStringLiteral("cancelled"), QStringLiteral("The store client has ended."));
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw CloudFailure(FailureOrigin::store, QStringLiteral("unavailable"), reply->errorString());
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonObject error = answer.value("error").toObject();
    if (!error.isEmpty())
        throw CloudFailure(FailureOrigin::store, canonicalCode(error.value("status").toString()), error.value("message").toString(),
                           error.value("details"));
    if (status.toInt() < 200 || status.toInt() > 299)
        throw CloudFailure(FailureOrigin::store, QStringLiteral("internal"), QStringLiteral("The service answered %1.").arg(status.toInt()));
    co_return answer;
}

ListenerRegistration StoreClient::listen(QObject* context, std::shared_ptr<StoreListenerState> state) {
    state->targetId = d_->nextTargetId++;
    d_->listeners[state->targetId] = state;
    if (context) {
        connect(context, &QObject::destroyed, this, [this, id = state->targetId] { stopListening(id); });
    }
    const bool idle = !d_->socket || (d_->socket->state() == QAbstractSocket::UnconnectedState && !d_->reconnectTimer.isActive());
    if (idle) {
        // Whether the service can be reached is asked again; until then only the cache answers.
        d_->offline = false;
        openSocket();
    } else if (d_->open && d_->authSent) {
        sendTarget(*state);
    }
    // What this machine has comes first, on the next turn (the app has its registration by then).
    QMetaObject::invokeMethod(this, [this, weak = std::weak_ptr(state)] {
        const auto listening = weak.lock();
        if (listening && !listening->hasView && d_->listeners.contains(listening->targetId)) seed(listening, d_->offline);
    }, Qt::QueuedConnection);
    ListenerRegistration registration;
    registration.remove_ = [self = QPointer<StoreClient>(this), id = state->targetId] {
        if (self) self->stopListening(id);
    };
    return registration;
}

void StoreClient::stopListening(qint64 targetId) {
    const auto found = d_->listeners.find(targetId);
    if (found == d_->listeners.end()) return;
    if (d_->open && found->second->awaitingAnswer) d_->unanswered[targetId] = found->second;
    d_->listeners.erase(found);
    if (d_->open) sendMessage({{"removeTarget", double(targetId)}});
}

void StoreClient::openSocket() {
    if (d_->listeners.empty() || !d_->core->isInitialized()) return;
    if (d_->socket) d_->socket->deleteLater();
    d_->socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QWebSocket* socket = d_->socket;
    reportTlsFailures(socket);
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket != d_->socket) return;
        d_->open = true;
        d_->offline = false;
        d_->reconnectDelayMs = kFirstReconnectDelayMs;
        emit listenConnectionChanged(true);
        startAuth(true);
        // The service is back: what waited goes now.
        d_->retryTimer.stop();
        d_->retryDelayMs = kFirstReconnectDelayMs;
        pumpQueue();
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != d_->socket) return;
        const bool wasOpen = d_->open;
        d_->open = false;
        d_->authSent = false;
        d_->socketUid.clear();
        for (auto& [id, state] : d_->listeners) state->current = state->awaitingAnswer = false;
        d_->unanswered.clear();
        // Echoes waiting for their sync are committed; the resumed result brings their changes.
        d_->pending.removeIf([](const auto& batch) { return batch->syncId != 0; });
        if (wasOpen) emit listenConnectionChanged(false);
        goOffline();
        if (!d_->listeners.empty()) {
            d_->reconnectTimer.start(d_->reconnectDelayMs);
            d_->reconnectDelayMs = std::min(d_->reconnectDelayMs * 2, kLongestReconnectDelayMs);
        }
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == d_->socket) onMessage(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    QString url = d_->core->serviceUrl().toString();
    url.replace(QRegularExpression(QStringLiteral("^http")), QStringLiteral("ws"));
    socket->open(QUrl(url + QStringLiteral("/v1/store:listen")));
}

// The service cannot be reached: listeners still waiting show what this machine has, and every
// listener says its result may be behind.
void StoreClient::goOffline() {
    d_->offline = true;
    const auto listeners = d_->listeners;
    for (const auto& [id, state] : listeners)
        if (!state->hasView) seed(state, true);
    refreshAll();
}

void StoreClient::startAuth(bool thenTargets) {
    [](QPointer<StoreClient> self, bool thenTargets) -> QCoro::Task<> {
        try {
            co_await self->sendAuth(thenTargets);
        } catch (const std::exception&) {
            // No token to be had now (the service is unreachable): the socket starts over later,
            // so no listener is decided without the caller's token.
            if (self && self->d_->socket) self->d_->socket->abort();
        }
    }(this, thenTargets);
}

QCoro::Task<> StoreClient::sendAuth(bool thenTargets) {
    QPointer<StoreClient> self(this);
    QWebSocket* socket = d_->socket;
    QJsonValue token;
    if (d_->auth->currentUser()) token = (co_await d_->auth->getIdTokenResult()).token;
    if (!self || socket != d_->socket || !d_->open) co_return;
    sendMessage({{"auth", token}});
    if (!thenTargets) co_return;
    d_->authSent = true;
    for (auto& [id, state] : d_->listeners) sendTarget(*state);
}

void StoreClient::sendTarget(StoreListenerState& state) {
    QJsonObject target{{"targetId", double(state.targetId)}};
    if (state.isQuery) target["query"] = queryToWire(state.query);
    else target["document"] = state.documentPath;
    sendMessage({{"addTarget", target}});
    state.awaitingAnswer = d_->open;
}

void StoreClient::sendMessage(const QJsonObject& message) {
    if (d_->socket && d_->open) d_->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void StoreClient::onMessage(const QJsonObject& message) {
    if (message.contains("auth")) {
        d_->socketUid = message.value("auth").toObject().value("uid").toString();
    } else if (message.contains("synced")) {
        const auto synced = qint64(message.value("synced").toDouble());
        d_->pending.removeIf([synced](const auto& batch) { return batch->syncId != 0 && batch->syncId <= synced; });
        refreshAll();
    } else if (message.contains("snapshot")) {
        const QJsonObject snapshot = message.value("snapshot").toObject();
        const auto targetId = qint64(snapshot.value("targetId").toDouble());
        std::shared_ptr<StoreListenerState> state;
        if (const auto found = d_->listeners.find(targetId); found != d_->listeners.end()) state = found->second;
        else if (const auto ended = d_->unanswered.find(targetId); ended != d_->unanswered.end()) state = ended->second;
        if (!state) return;
        d_->unanswered.erase(targetId);
        applySnapshot(*state, snapshot);
        keepInCache(*state, snapshot);
        refresh(state);  // only a listener still there is told
    } else if (message.contains("targetError")) {
        const QJsonObject targetError = message.value("targetError").toObject();
        const auto targetId = qint64(targetError.value("targetId").toDouble());
        d_->unanswered.erase(targetId);
        const auto found = d_->listeners.find(targetId);
        if (found == d_->listeners.end()) return;
        const auto state = found->second;
        d_->listeners.erase(found);
        const QJsonObject error = targetError.value("error").toObject();
        if (state->onError)
            state->onError(CloudFailure(FailureOrigin::store, canonicalCode(error.value("status").toString()), error.value("message").toString()));
    }
}

// The server's view of a target after one of its snapshots.
void StoreClient::applySnapshot(StoreListenerState& state, const QJsonObject& snapshot) {
    using ServerDocument = StoreListenerState::ServerDocument;
    if (!state.isQuery) {
        const QJsonObject document = snapshot.value("document").toObject();
        state.serverDocument.reset();
        if (!document.isEmpty())
            state.serverDocument = ServerDocument{state.documentPath, fieldsFromWire(document.value("fields").toObject())};
    } else {
        // The first answer on this connection replaces whatever the cache showed.
        if (snapshot.value("reset").toBool() || !state.current) state.serverResult.clear();
        for (const auto& value : snapshot.value("changes").toArray()) {
            const QJsonObject change = value.toObject();
            const QString type = change.value("type").toString();
            const int oldIndex = change.value("oldIndex").toInt(-1);
            const int newIndex = change.value("newIndex").toInt(-1);
            const QJsonObject document = change.value("document").toObject();
            if (oldIndex >= 0 && oldIndex < state.serverResult.size()) state.serverResult.removeAt(oldIndex);
            if (type != QLatin1String("removed") && newIndex >= 0 && newIndex <= state.serverResult.size()) {
                state.serverResult.insert(newIndex, ServerDocument{document.value("name").toString(),
                                                                   fieldsFromWire(document.value("fields").toObject())});
            }
        }
    }
    state.hasView = true;
    state.current = true;
    state.awaitingAnswer = false;
}

// ---- the cache -----------------------------------------------------------------------------------

// A listener's first view from the cache; with `evenWhenNothingCached`, from whatever this
// machine has (a query: the cached documents of its collection; none at all: nothing but the echoes).
void StoreClient::seed(const std::shared_ptr<StoreListenerState>& state, bool evenWhenNothingCached) {
    using ServerDocument = StoreListenerState::ServerDocument;
    const auto toView = [](const CachedDocument& cached) {
        return ServerDocument{cached.path, cached.fields ? fieldsFromWire(*cached.fields) : QVariantMap{}};
    };
    try {
        if (!state->isQuery) {
            const auto cached = d_->local ? d_->local->document(d_->uid, state->documentPath) : std::nullopt;
            if (!cached && !evenWhenNothingCached) return;
            state->serverDocument.reset();
            if (cached && cached->fields) state->serverDocument = toView(*cached);
        } else {
            auto cached = d_->local ? d_->local->result(d_->uid, state->queryKey) : std::nullopt;
            if (!cached && !evenWhenNothingCached) return;
            if (!cached) cached = d_->local ? d_->local->collection(d_->uid, state->query.collectionPath()) : QList<CachedDocument>{};
            state->serverResult.clear();
            for (const auto& document : *cached) state->serverResult.append(toView(document));
        }
    } catch (const CloudFailure& failure) {
        qWarning("velmorant store: %s", failure.what());
        if (!evenWhenNothingCached) return;
    }
    state->hasView = true;
    state->current = false;
    refresh(state);
}

// What the server sent, kept for the next start, for the user the socket acts for.
void StoreClient::keepInCache(const StoreListenerState& state, const QJsonObject& snapshot) {
    if (!d_->local || d_->socketUid != d_->uid) return;
    try {
        if (!state.isQuery) {
            const QJsonObject document = snapshot.value("document").toObject();
            d_->local->keepDocument(d_->uid, {state.documentPath, document.isEmpty() ? std::nullopt
                                                                                      : std::optional(document.value("fields").toObject())});
            return;
        }
        QList<CachedDocument> changed;
        for (const auto& value : snapshot.value("changes").toArray()) {
            const QJsonObject change = value.toObject();
            if (change.value("type").toString() == QLatin1String("removed")) continue;
            const QJsonObject document = change.value("document").toObject();
            changed.append({document.value("name").toString(), document.value("fields").toObject()});
        }
        QStringList paths;
        for (const auto& document : state.serverResult) paths.append(document.path);
        d_->local->keepResult(d_->uid, state.queryKey, paths, changed);
    } catch (const CloudFailure& failure) {
        // Only the cache suffers: the listener has its data.
        qWarning("velmorant store: %s", failure.what());
    }
}

// A new user (or none) is signed in: the cache and the echoes are theirs from now on, and views
// the cache gave the previous user are taken again from the new user's.
void StoreClient::onUserChanged() {
    const QString uid = currentUid();
    if (uid == d_->uid) return;
    d_->uid = uid;
    if (d_->local) {
        try {
            d_->local->forgetAllBut(uid);
        } catch (const CloudFailure& failure) {
            qWarning("velmorant store: %s", failure.what());
        }
    }
    const auto listeners = d_->listeners;
    for (const auto& [id, state] : listeners)
        if (state->hasView && !state->current) seed(state, true);
    refreshAll();
    pumpQueue();
}

void StoreClient::refreshFor(const PendingBatch& batch) {
    const auto listeners = d_->listeners;
    for (const auto& entry : listeners) {
        const auto& state = entry.second;  // a named reference: clang 14 cannot capture a structured binding
        const bool touched = std::any_of(batch.writes.begin(), batch.writes.end(), [&](const PendingWrite& write) {
            if (!state->isQuery) return write.path == state->documentPath;
            if (!state->localQuery) state->localQuery = std::make_shared<const LocalQuery>(state->query);
            return state->localQuery->concerns(write.path);
        });
        if (touched) refresh(state);
    }
}

void StoreClient::refreshAll() {
    // A copy: a listener may add or remove listeners while it runs.
    const auto listeners = d_->listeners;
    for (const auto& [id, state] : listeners) refresh(state);
}

// The document as this client shows it: the server's version with the signed-in user's pending writes on top.
std::optional<QVariantMap> StoreClient::localVersion(const QString& path, const std::optional<QVariantMap>& server, bool& pending) const {
    std::optional<QVariantMap> current = server;
    pending = false;
    for (const auto& batch : d_->pending) {
        if (batch->uid != d_->uid) continue;
        for (const auto& write : batch->writes) {
            if (write.path != path) continue;
            current = applyLocally(write, current);
            pending = true;
        }
    }
    return current;
}

void StoreClient::refresh(const std::shared_ptr<StoreListenerState>& state) {
    if (!state->hasView || !d_->listeners.contains(state->targetId)) return;
    const SnapshotMetadata fromCache{false, !state->current || !d_->open};
    if (!state->isQuery) {
        bool pending = false;
        const auto server = state->serverDocument ? std::optional(state->serverDocument->data) : std::nullopt;
        const auto local = localVersion(state->documentPath, server, pending);
        DocumentSnapshot snapshot{lastSegment(state->documentPath), state->documentPath, local.has_value(),
                                  local ? readable(*local) : QVariantMap{}, {pending, fromCache.fromCache}};
        const auto& shown = state->shownDocument;
        const bool same = shown && shown->exists == snapshot.exists && shown->data == snapshot.data &&
                          shown->metadata == snapshot.metadata && state->delivered;
        if (same) return;
        state->shownDocument = snapshot;
        state->delivered = true;
        if (state->onDocument) state->onDocument(snapshot);
        return;
    }

    // The query's result with the pending writes applied, filtered, ordered and limited locally.
    if (!state->localQuery) state->localQuery = std::make_shared<const LocalQuery>(state->query);
    const LocalQuery& query = *state->localQuery;
    QList<LocalDocument> candidates;
    QSet<QString> seen;
    candidates.reserve(state->serverResult.size());
    const bool anyLocal = std::any_of(d_->pending.begin(), d_->pending.end(), [&](const auto& batch) { return batch->uid == d_->uid; });
    for (const auto& document : state->serverResult) {
        if (!anyLocal) {
            candidates.append({document.path, document.data, false});
            continue;
        }
        seen.insert(document.path);
        bool pending = false;
        if (auto local = localVersion(document.path, document.data, pending)) candidates.append({document.path, std::move(*local), pending});
    }
    if (anyLocal) {
        for (const auto& batch : d_->pending) {
            if (batch->uid != d_->uid) continue;
            for (const auto& write : batch->writes) {
                if (!query.concerns(write.path) || seen.contains(write.path)) continue;
                seen.insert(write.path);
                bool pending = false;
                if (auto local = localVersion(write.path, std::nullopt, pending)) candidates.append({write.path, std::move(*local), pending});
            }
        }
    }

    QuerySnapshot snapshot;
    bool anyPending = false;
    const QList<LocalDocument> rows = query.result(std::move(candidates));
    snapshot.documents.reserve(rows.size());
    for (const auto& row : rows) {
        anyPending = anyPending || row.pending;
        snapshot.documents.append({lastSegment(row.path), row.path, true, readable(row.data), {row.pending, fromCache.fromCache}});
    }
    snapshot.metadata = {anyPending, fromCache.fromCache};
    snapshot.changes = resultChanges(state->shown, snapshot.documents);
    const bool metadataChanged = !state->delivered || state->shownMetadata != snapshot.metadata;
    if (snapshot.changes.isEmpty() && !metadataChanged) return;
    state->shown = snapshot.documents;
    state->shownMetadata = snapshot.metadata;
    state->delivered = true;
    if (state->onQuery) state->onQuery(snapshot);
}

}  // namespace velmorant::cloud
