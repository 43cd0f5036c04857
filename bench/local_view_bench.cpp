// Prints the client's UI-thread work for live queries: the first snapshot of a 1,000-document
// listener (its local result and change list from nothing), and one local write with 50 listeners
// open, of which the write's collection has one.
#include "bench_stats.h"
#include "local_view.h"

#include "velmorant/cloud/store_types.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmorant::cloud;
using namespace velmorant::cloud::store_detail;

using namespace velmorant::bench;

namespace {

QList<LocalDocument> messages(const QString& collection, int count) {
    QList<LocalDocument> documents;
    for (int i = 0; i < count; ++i) {
        documents.append({collection + QStringLiteral("/m%1").arg(i * 7919 % 100003),
                          {{"text", QStringLiteral("hola %1").arg(i)},
                           {"createdAt", QDateTime::fromSecsSinceEpoch(1'800'000'000 + i * 37 % 5000, Qt::UTC)},
                           {"senderUid", QStringLiteral("u%1").arg(i % 7)}},
                          false});
    }
    return documents;
}

// The listener's new result and its changes from what it showed, as the client computes them.
QList<DocumentSnapshot> refresh(const LocalQuery& query, const QList<LocalDocument>& candidates,
                                const QList<DocumentSnapshot>& shown, int& changes) {
    QList<DocumentSnapshot> snapshot;
    for (const auto& row : query.result(candidates)) {
        snapshot.append({row.path.section('/', -1), row.path, true, row.data, {row.pending, false}});
    }
    changes = int(resultChanges(shown, snapshot).size());
    return snapshot;
}

}  // namespace

int main() {
    const QList<QueryOrder> newest{{"createdAt", true}};
    {
        const LocalQuery query("chats/c1/messages", {}, newest, std::nullopt);
        const QList<LocalDocument> documents = messages("chats/c1/messages", 1000);
        std::vector<double> samples;
        int changes = 0;
        for (int i = 0; i < 30; ++i) {
            const auto start = BenchClock::now();
            refresh(query, documents, {}, changes);
            samples.push_back(millisecondsSince(start));
        }
        std::printf("first snapshot of a 1,000-document listener: %d changes, p50 %.2f ms, p99 %.2f ms\n", changes,
                    percentile(samples, 0.5), percentile(samples, 0.99));
    }
    {
        // 50 listeners of 100 messages each, one per chat; a local write to one chat refreshes only
        // that chat's listener (the others' queries cannot change), here in full.
        struct Listener {
            QString collection;
            LocalQuery query;
            QList<LocalDocument> documents;
            QList<DocumentSnapshot> shown;
        };
        std::vector<Listener> listeners;
        int changes = 0;
        for (int l = 0; l < 50; ++l) {
            const QString collection = QStringLiteral("chats/c%1/messages").arg(l);
            Listener listener{collection, LocalQuery(collection, {}, newest, 100), messages(collection, 100), {}};
            listener.shown = refresh(listener.query, listener.documents, {}, changes);
            listeners.push_back(std::move(listener));
        }
        std::vector<double> samples;
        for (int i = 0; i < 200; ++i) {
            const QString path = QStringLiteral("chats/c7/messages/new%1").arg(i);
            const auto start = BenchClock::now();
            for (auto& listener : listeners) {
                if (!listener.query.concerns(path)) continue;
                listener.documents.append(
                    {path, {{"text", "nuevo"}, {"createdAt", FieldValue::serverTimestamp()}}, true});
                listener.shown = refresh(listener.query, listener.documents, listener.shown, changes);
            }
            samples.push_back(millisecondsSince(start));
        }
        std::printf("a local write with 50 listeners open: p50 %.3f ms, p99 %.3f ms of UI-thread time\n",
                    percentile(samples, 0.5), percentile(samples, 0.99));
    }
    return 0;
}
