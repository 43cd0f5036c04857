// The store's API objects: references, queries, batches and transactions, which hand their work
// to the client.

#include "velmorant/cloud/store_client.h"

#include "store_client_private.h"
#include "store_values.h"
#include "store_wire.h"
#include "store_writes.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <algorithm>

namespace velmorant::cloud {

using namespace store_detail;

namespace store_detail {

// Non-empty segments; a document path has an even count, a collection path an odd one.
void checkPath(const QString& path, bool document) {
    // For example, "users/alice" has 2 segments and is a document path, and "users" has 1 and is a
    // collection path. "users//alice" and "/users" each contain an empty segment and are rejected.
    const QStringList segments = path.split('/');
    const bool wellFormed =
        !path.isEmpty() && std::none_of(segments.begin(), segments.end(), [](const QString& s) { return s.isEmpty(); });
    // The evenness of the segment count must match the requested kind, or the path is rejected.
    if (!wellFormed || (segments.size() % 2 == 0) != document)
        store_detail::invalidArgument(
            QStringLiteral("\"%1\" is not a %2 path.")
                .arg(path, document ? QStringLiteral("document") : QStringLiteral("collection")));
}

// Builds 20 characters, each drawn from the 62-character alphabet. bounded(62) never reaches the
// string's terminating NUL.
QString newDocumentId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 20; ++i) id += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return id;
}

}  // namespace store_detail

void ListenerRegistration::remove() {
    // exchange clears remove_ before the call, so the callback runs at most once and a second
    // remove() does nothing.
    if (auto remove = std::exchange(remove_, nullptr)) remove();
}

// ---- references -------------------------------------------------------------------------------

QString DocumentReference::id() const { return lastSegment(path_); }

CollectionReference DocumentReference::collection(const QString& id) const {
    // An id that holds '/' changes the segment count and can be rejected by checkPath.
    const QString path = path_ + '/' + id;
    checkPath(path, false);
    return CollectionReference(client_, path);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get() const {
    // The path is copied into the coroutine frame before the first suspension, so it is not read
    // through this after resuming.
    const QString path = path_;
    QJsonObject request;
    request.insert(QStringLiteral("name"), path);
    const QJsonObject reply = co_await client_->post(QStringLiteral("/v1/store:get"), request);
    // A reply without "document" gives snapshotOf an empty object for the requested path.
    co_return snapshotOf(path, reply.value("document").toObject());
}

// Sends a single write with no reads; merge picks the merge kind instead of set.
QCoro::Task<> DocumentReference::set(QVariantMap data, bool merge) const {
    return client_->commitWrites(
        {{path_, merge ? PendingWrite::Kind::merge : PendingWrite::Kind::set, std::move(data)}}, {});
}

QCoro::Task<> DocumentReference::update(QVariantMap fields) const {
    // An empty update is refused before anything is sent.
    if (fields.isEmpty()) store_detail::invalidArgument(QStringLiteral("An update names at least one field."));
    return client_->commitWrites({{path_, PendingWrite::Kind::update, std::move(fields)}}, {});
}

QCoro::Task<> DocumentReference::remove() const {
    return client_->commitWrites({{path_, PendingWrite::Kind::remove, {}}}, {});
}

ListenerRegistration DocumentReference::onSnapshot(QObject* context, DocumentSnapshotListener listener,
                                                   StoreErrorListener onError) const {
    // The state carries the path, context and callbacks into the client's listener.
    auto state = std::make_shared<StoreListenerState>();
    state->documentPath = path_;
    state->context = context;
    state->onDocument = std::move(listener);
    state->onError = std::move(onError);
    return client_->listen(context, state);
}

Query Query::where(const QString& field, const QString& op, const QVariant& value) const {
    // Checks the operator and the field path (splitFieldPath's result is discarded) before
    // anything is changed. It then returns a modified copy, so the original query stays usable.
    if (!operatorNames().contains(op))
        store_detail::invalidArgument(QStringLiteral("\"%1\" is not a query operator.").arg(op));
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
    // Zero and negative limits are refused.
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
        // Every document is reported as added, with -1 and then its position in documents; for
        // example, the third document gets 2.
        snapshot.changes.append({DocumentChange::Type::added, doc, -1, int(snapshot.documents.size())});
        snapshot.documents.append(doc);
    }
    co_return snapshot;
}

ListenerRegistration Query::onSnapshot(QObject* context, QuerySnapshotListener listener,
                                       StoreErrorListener onError) const {
    // Refuses values the store cannot take before anything is sent; also the result's cache key.
    const QJsonObject wire = queryToWire(*this);
    auto state = std::make_shared<StoreListenerState>();
    state->isQuery = true;
    state->query = *this;
    // The compact wire JSON is the cache key, so queries with the same wire form share one cached
    // result.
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

// The reference is returned only after set completes; if set fails, the failure propagates and no
// reference is returned.
QCoro::Task<DocumentReference> CollectionReference::add(QVariantMap data) const {
    const DocumentReference document = doc();
    co_await document.set(std::move(data));
    co_return document;
}

WriteBatch& WriteBatch::set(const DocumentReference& document, QVariantMap data, bool merge) {
    // Writes are appended in call order and go out together on commit().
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

// Commits every appended write at once, with no reads attached.
QCoro::Task<> WriteBatch::commit() { return client_->commitWrites(*writes_, {}); }

QCoro::Task<DocumentSnapshot> Transaction::get(DocumentReference document) {
    QJsonObject request;
    request.insert(QStringLiteral("name"), document.path());
    const QJsonObject reply = co_await client_->post(QStringLiteral("/v1/store:get"), request);
    const QJsonObject stored = reply.value("document").toObject();
    // Records the path with the stored updateTime, which is an empty string when the reply held no
    // document.
    reads_.append({document.path(), stored.value("updateTime").toString()});
    co_return snapshotOf(document.path(), stored);
}

Transaction& Transaction::set(const DocumentReference& document, QVariantMap data, bool merge) {
    // Goes through batch_, so the same checks apply as for a WriteBatch, including the refusal of
    // an empty update.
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

}  // namespace velmorant::cloud
