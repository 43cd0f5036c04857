#pragma once
#include "core/state/document_change.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

#include <functional>

namespace velmorant {

// The rows of a live query for QML, keyed by document id. A snapshot's changes arrive as inserts,
// moves, removes and in-place updates, never as a reset, so delegates, scroll position and focus
// survive a new document. Roles: "documentId" and "item" (what `convert` makes of the document; its
// data map by default).
// Feed it every snapshot's changes (`listen`, not `watch`: a watcher sees only the last snapshot of a
// turn), or the full result with `sync`, which works out the same row operations itself (for the
// first result a page finds, or wherever snapshots may be skipped).
class LiveListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { DocumentIdRole = Qt::UserRole + 1, ItemRole };
    using Convert = std::function<QVariant(const QString& id, const QVariantMap& data)>;

    explicit LiveListModel(Convert convert = {}, QObject* parent = nullptr);

    // Applies one snapshot's changes in order. A change whose index does not match its document is
    // applied by the document's id instead; a removal of an unknown document is ignored and an
    // addition of a known one updates it.
    void apply(const QList<DocumentChange>& changes);
    // Makes the rows the given documents, in their order, by removes, moves, inserts and updates.
    void sync(const QList<LiveDocument>& documents);
    // Removes every row.
    void clear();

    int count() const { return static_cast<int>(rows_.size()); }
    QString idAt(int row) const;
    QVariant itemAt(int row) const;
    int indexOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row {
        QString id;
        QVariant item;
    };

    void add(const DocumentChange& change);
    void modify(const DocumentChange& change);
    void remove(const DocumentChange& change);
    // The row of `id`, trying `hint` first.
    int locate(const QString& id, int hint) const;
    int clampInsert(int index) const;
    QVariant convert(const DocumentChange& change) const;
    void moveRow(int from, int to);

    Convert convert_;
    QList<Row> rows_;
};

}  // namespace velmorant
