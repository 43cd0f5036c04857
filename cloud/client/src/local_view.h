#pragma once
// A live query's result as this client shows it, computed on this machine: which documents match,
// their order, and the changes from the result shown before. Pure: no client state.

#include "velmorant/cloud/store_client.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace velmorant::cloud::store_detail {

// A document as a local result holds it: pending server timestamps kept (they sort after every
// real timestamp), and whether a write of this client not yet committed shows in it.
struct LocalDocument {
    QString path;
    QVariantMap data;
    bool pending = false;
};

// A query ready to run over documents on this machine, its field paths parsed once.
class LocalQuery {
public:
    explicit LocalQuery(const Query& query);
    LocalQuery(QString collection, const QList<QueryFilter>& filters, const QList<QueryOrder>& orders,
               std::optional<qint64> limit);

    // Whether a write to this document can change the result.
    bool concerns(const QString& documentPath) const;
    // Every filter holds and every ordered field is present.
    bool matches(const QVariantMap& data) const;
    // The matching documents in result order (the server's: order-bys, then inequality fields, then
    // the path in the last direction), limited.
    QList<LocalDocument> result(QList<LocalDocument> candidates) const;

private:
    struct Filter {
        QStringList field;
        QString op;
        QVariant value;
    };
    struct Order {
        QStringList field;  // empty: the document path
        bool descending = false;
    };
    QString collection_;
    QList<Filter> filters_;
    QList<Order> order_;
    std::optional<qint64> limit_;
};

// The changes that turn the result shown before into the new one: removals (in the old order),
// additions, then modifications (in the new order), each with its index at the time it applies. A
// document with the same data and pending flag is not modified (where the snapshot came from is
// the snapshot's metadata), unless it moved among the unchanged ones. O(n log n).
QList<DocumentChange> resultChanges(const QList<DocumentSnapshot>& before, const QList<DocumentSnapshot>& after);

}  // namespace velmorant::cloud::store_detail
