// What the store client's listeners see from this machine: the cache of server results kept for
// the next start, with the signed-in user's pending writes on top.

#include "velmorant/cloud/store_client.h"

#include "local_view.h"
#include "store_client_private.h"
#include "store_values.h"
#include "store_wire.h"
#include "store_writes.h"

#include <QSet>
#include <algorithm>

namespace velmorant::cloud {

using namespace store_detail;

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
            if (!cached)
                cached =
                    d_->local ? d_->local->collection(d_->uid, state->query.collectionPath()) : QList<CachedDocument>{};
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
            d_->local->keepDocument(
                d_->uid, {state.documentPath,
                          document.isEmpty() ? std::nullopt : std::optional(document.value("fields").toObject())});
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
std::optional<QVariantMap> StoreClient::localVersion(const QString& path, const std::optional<QVariantMap>& server,
                                                     bool& pending) const {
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
        DocumentSnapshot snapshot{lastSegment(state->documentPath),
                                  state->documentPath,
                                  local.has_value(),
                                  local ? readable(*local) : QVariantMap{},
                                  {pending, fromCache.fromCache}};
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
    const bool anyLocal =
        std::any_of(d_->pending.begin(), d_->pending.end(), [&](const auto& batch) { return batch->uid == d_->uid; });
    for (const auto& document : state->serverResult) {
        if (!anyLocal) {
            candidates.append({document.path, document.data, false});
            continue;
        }
        seen.insert(document.path);
        bool pending = false;
        if (auto local = localVersion(document.path, document.data, pending))
            candidates.append({document.path, std::move(*local), pending});
    }
    if (anyLocal) {
        for (const auto& batch : d_->pending) {
            if (batch->uid != d_->uid) continue;
            for (const auto& write : batch->writes) {
                if (!query.concerns(write.path) || seen.contains(write.path)) continue;
                seen.insert(write.path);
                bool pending = false;
                if (auto local = localVersion(write.path, std::nullopt, pending))
                    candidates.append({write.path, std::move(*local), pending});
            }
        }
    }

    QuerySnapshot snapshot;
    bool anyPending = false;
    const QList<LocalDocument> rows = query.result(std::move(candidates));
    snapshot.documents.reserve(rows.size());
    for (const auto& row : rows) {
        anyPending = anyPending || row.pending;
        snapshot.documents.append(
            {lastSegment(row.path), row.path, true, readable(row.data), {row.pending, fromCache.fromCache}});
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
