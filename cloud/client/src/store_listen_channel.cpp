// The store client's listen socket: targets sent, snapshots applied, reconnects and the offline state.

#include "velmorant/cloud/store_client.h"

#include "velmorant/cloud/tls_diagnostics.h"

#include "store_client_private.h"
#include "store_values.h"
#include "store_wire.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmorant::cloud {

using namespace store_detail;

// True once the socket has connected, whether or not auth or targets have been sent yet.
bool StoreClient::isListening() const { return d_->open; }

void StoreClient::dropListenConnection() {
    if (d_->socket) d_->socket->abort();
}

ListenerRegistration StoreClient::listen(QObject* context, std::shared_ptr<StoreListenerState> state) {
    // Ids only grow, so a late answer for an ended target never matches a newer listener.
    state->targetId = d_->nextTargetId++;
    d_->listeners[state->targetId] = state;
    if (context) {
        // The context's destruction ends the listener; using this as the receiver ties the
        // connection to the client's lifetime too.
        connect(context, &QObject::destroyed, this, [this, id = state->targetId] { stopListening(id); });
    }
    // Idle means no socket, or one that is unconnected with no reconnect scheduled. A socket that
    // is connecting or waiting to reconnect picks the new listener up when sendAuth sends every
    // target.
    const bool idle =
        !d_->socket || (d_->socket->state() == QAbstractSocket::UnconnectedState && !d_->reconnectTimer.isActive());
    if (idle) {
        // Whether the service can be reached is asked again; until then only the cache answers.
        d_->offline = false;
        openSocket();
    } else if (d_->open && d_->authSent) {
        // When the socket is open but auth is not yet sent, sendAuth's loop sends this target
        // later.
        sendTarget(*state);
    }
    // What this machine has comes first, on the next turn (the app has its registration by then).
    QMetaObject::invokeMethod(
        this,
        [this, weak = std::weak_ptr(state)] {
            // The weak_ptr keeps a listener removed before this turn from being revived. When
            // offline, the view is seeded even if nothing is cached, so the app still gets a first
            // snapshot.
            const auto listening = weak.lock();
            if (listening && !listening->hasView && d_->listeners.contains(listening->targetId))
                seed(listening, d_->offline);
        },
        Qt::QueuedConnection);
    ListenerRegistration registration;
    // Removing after the client is gone does nothing.
    registration.remove_ = [self = QPointer<StoreClient>(this), id = state->targetId] {
        if (self) self->stopListening(id);
    };
    return registration;
}

void StoreClient::stopListening(qint64 targetId) {
    const auto found = d_->listeners.find(targetId);
    if (found == d_->listeners.end()) return;
    // Kept so that the server's coming answer still reaches the cache.
    if (d_->open && found->second->awaitingAnswer) d_->unanswered[targetId] = found->second;
    d_->listeners.erase(found);
    // Only sent on an open connection; a closed one sends only the remaining listeners' targets
    // after it reconnects.
    if (d_->open) sendMessage({{"removeTarget", double(targetId)}});
}

void StoreClient::openSocket() {
    if (d_->listeners.empty() || !d_->core->isInitialized()) return;
    // Handlers compare their socket with d_->socket, so late events from the old socket are
    // ignored.
    if (d_->socket) d_->socket->deleteLater();
    d_->socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QWebSocket* socket = d_->socket;
    reportTlsFailures(socket);
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket != d_->socket) return;
        d_->open = true;
        d_->offline = false;
        // A successful connect resets the backoff for the next drop.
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
        // Every view is now behind; listeners report fromCache until their target is answered
        // again.
        for (auto& [id, state] : d_->listeners) state->current = state->awaitingAnswer = false;
        d_->unanswered.clear();
        // Echoes waiting for their sync are committed; the resumed result brings their changes.
        d_->pending.removeIf([](const auto& batch) { return batch->syncId != 0; });
        if (wasOpen) emit listenConnectionChanged(false);
        goOffline();
        if (!d_->listeners.empty()) {
            // The delay doubles after each start and is capped: 100, 200, 400, 800, 1600, 3200,
            // then 5000 ms.
            d_->reconnectTimer.start(d_->reconnectDelayMs);
            d_->reconnectDelayMs = std::min(d_->reconnectDelayMs * 2, kLongestReconnectDelayMs);
        }
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == d_->socket) onMessage(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    QString url = d_->core->serviceUrl().toString();
    // Only a leading "http" is replaced, so https becomes wss and http becomes ws.
    url.replace(QRegularExpression(QStringLiteral("^http")), QStringLiteral("ws"));
    socket->open(QUrl(url + QStringLiteral("/v1/store:listen")));
}

// The service cannot be reached: listeners still waiting show what this machine has, and every
// listener says its result may be behind.
void StoreClient::goOffline() {
    // Also read by listen, which then seeds new listeners even when nothing is cached.
    d_->offline = true;
    const auto listeners = d_->listeners;
    for (const auto& [id, state] : listeners)
        if (!state->hasView) seed(state, true);
    refreshAll();
}

void StoreClient::startAuth(bool thenTargets) {
    // Runs detached; a token failure aborts the socket, so the reconnect backoff retries later.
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
    // With nobody signed in, the token stays a JSON null.
    if (d_->auth->currentUser()) token = (co_await d_->auth->getIdTokenResult()).token;
    // While waiting for the token, the client may have ended, or the socket may have been replaced
    // or closed; nothing is sent then.
    if (!self || socket != d_->socket || !d_->open) co_return;
    sendMessage({{"auth", token}});
    if (!thenTargets) co_return;
    // Set only on a full start; listen checks it to send new targets directly.
    d_->authSent = true;
    for (auto& [id, state] : d_->listeners) sendTarget(*state);
}

void StoreClient::sendTarget(StoreListenerState& state) {
    QJsonObject target{{"targetId", double(state.targetId)}};
    if (state.isQuery)
        target["query"] = queryToWire(state.query);
    else
        target["document"] = state.documentPath;
    sendMessage({{"addTarget", target}});
    // sendMessage drops the message when the socket is closed, so the target counts as awaiting
    // only when it was really sent.
    state.awaitingAnswer = d_->open;
}

void StoreClient::sendMessage(const QJsonObject& message) {
    if (d_->socket && d_->open)
        d_->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void StoreClient::onMessage(const QJsonObject& message) {
    if (message.contains("auth")) {
        d_->socketUid = message.value("auth").toObject().value("uid").toString();
    } else if (message.contains("synced")) {
        // With synced = 5, batches with sync ids 1 to 5 go; those with 0 (not yet committed) or 6
        // and up stay.
        const auto synced = qint64(message.value("synced").toDouble());
        d_->pending.removeIf([synced](const auto& batch) { return batch->syncId != 0 && batch->syncId <= synced; });
        refreshAll();
    } else if (message.contains("snapshot")) {
        const QJsonObject snapshot = message.value("snapshot").toObject();
        const auto targetId = qint64(snapshot.value("targetId").toDouble());
        std::shared_ptr<StoreListenerState> state;
        if (const auto found = d_->listeners.find(targetId); found != d_->listeners.end())
            state = found->second;
        else if (const auto ended = d_->unanswered.find(targetId); ended != d_->unanswered.end())
            state = ended->second;
        if (!state) return;
        // Answered now, so an ended listener's state is released after the cache keeps the result.
        d_->unanswered.erase(targetId);
        applySnapshot(*state, snapshot);
        keepInCache(*state, snapshot);
        // A state taken from unanswered is no longer in listeners, so refresh returns without
        // telling anyone.
        refresh(state);  // only a listener still there is told
    } else if (message.contains("targetError")) {
        const QJsonObject targetError = message.value("targetError").toObject();
        const auto targetId = qint64(targetError.value("targetId").toDouble());
        d_->unanswered.erase(targetId);
        const auto found = d_->listeners.find(targetId);
        if (found == d_->listeners.end()) return;
        const auto state = found->second;
        // Removed before onError runs; no removeTarget is sent for it.
        d_->listeners.erase(found);
        const QJsonObject error = targetError.value("error").toObject();
        if (state->onError)
            state->onError(CloudFailure(FailureOrigin::store, canonicalCode(error.value("status").toString()),
                                        error.value("message").toString()));
    }
}

// The server's view of a target after one of its snapshots.
void StoreClient::applySnapshot(StoreListenerState& state, const QJsonObject& snapshot) {
    using ServerDocument = StoreListenerState::ServerDocument;
    if (!state.isQuery) {
        const QJsonObject document = snapshot.value("document").toObject();
        // An empty document object means the document does not exist, so the view is cleared.
        state.serverDocument.reset();
        if (!document.isEmpty())
            state.serverDocument =
                ServerDocument{state.documentPath, fieldsFromWire(document.value("fields").toObject())};
    } else {
        // The first answer on this connection replaces whatever the cache showed.
        if (snapshot.value("reset").toBool() || !state.current) state.serverResult.clear();
        for (const auto& value : snapshot.value("changes").toArray()) {
            const QJsonObject change = value.toObject();
            const QString type = change.value("type").toString();
            const int oldIndex = change.value("oldIndex").toInt(-1);
            const int newIndex = change.value("newIndex").toInt(-1);
            const QJsonObject document = change.value("document").toObject();
            // Each change is a removal at oldIndex followed by an insertion at newIndex. A move
            // from 2 to 0 removes index 2 and inserts at 0; "added" has no oldIndex and "removed"
            // inserts nothing. Out-of-range indexes are skipped.
            if (oldIndex >= 0 && oldIndex < state.serverResult.size()) state.serverResult.removeAt(oldIndex);
            if (type != QLatin1String("removed") && newIndex >= 0 && newIndex <= state.serverResult.size()) {
                state.serverResult.insert(newIndex,
                                          ServerDocument{document.value("name").toString(),
                                                         fieldsFromWire(document.value("fields").toObject())});
            }
        }
    }
    state.hasView = true;
    // Marks this view as from the server on the open connection, so the next query snapshot
    // applies its changes instead of clearing.
    state.current = true;
    state.awaitingAnswer = false;
}

}  // namespace velmorant::cloud
