/*
 * Keeps a flat Qt list of (document id, converted item) rows in step with a live query. It either
 * replays one snapshot's changes through apply, which routes each to add, modify or remove, or
 * reconciles against a full result with sync. Every change goes through the matching insert,
 * remove or move calls or dataChanged, and only clear resets the model.
 */
#include "core/state/live_list_model.h"

#include <QSet>

#include <algorithm>

namespace velmorant {

LiveListModel::LiveListModel(Convert convert, QObject* parent)
    : QAbstractListModel(parent), convert_(std::move(convert)) {}

void LiveListModel::apply(const QList<DocumentChange>& changes) {
    // Only the net count is compared, so a batch that adds one row and removes another emits no
    // countChanged.
    const int before = count();
    for (const DocumentChange& change : changes) {
        switch (change.type) {
        case DocumentChange::Type::added: add(change); break;
        case DocumentChange::Type::modified: modify(change); break;
        case DocumentChange::Type::removed: remove(change); break;
        }
    }
    if (count() != before) emit countChanged();
}

void LiveListModel::sync(const QList<LiveDocument>& documents) {
    const int before = count();
    QSet<QString> wanted;
    for (const LiveDocument& document : documents) wanted.insert(document.id);
    // Walks from the end backwards, so each removal leaves the indices of the rows still to be
    // checked unchanged.
    for (int row = count() - 1; row >= 0; --row) {
        if (wanted.contains(rows_[row].id)) continue;
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        endRemoveRows();
    }
    QSet<QString> placed;
    int at = 0;
    // Rows 0 to at-1 already hold the placed documents, so a found row is at or after target and
    // moveRow only pulls it up. Example: rows [A,B,C], documents [C,A]: B is removed, C moves from
    // 1 to 0, then A is found at its hint 1.
    for (const LiveDocument& document : documents) {
        if (placed.contains(document.id)) continue;  // a document listed twice keeps its first place
        placed.insert(document.id);
        const int target = at++;
        // This change exists only to give convert the same id and data that apply would.
        const DocumentChange change{DocumentChange::Type::modified, -1, target, document.id, document.data};
        const int row = locate(document.id, target);
        if (row < 0) {
            beginInsertRows({}, target, target);
            rows_.insert(target, Row{document.id, convert(change)});
            endInsertRows();
            continue;
        }
        moveRow(row, target);
        QVariant item = convert(change);
        // An unchanged item emits nothing, unlike modify, which always emits dataChanged.
        if (item == rows_[target].item) continue;
        rows_[target].item = std::move(item);
        emit dataChanged(index(target), index(target), {ItemRole});
    }
    if (count() != before) emit countChanged();
}

void LiveListModel::clear() {
    if (rows_.isEmpty()) return;
    beginResetModel();
    rows_.clear();
    endResetModel();
    emit countChanged();
}

QVariant LiveListModel::convert(const DocumentChange& change) const {
    return convert_ ? convert_(change.id, change.data) : QVariant(change.data);
}

int LiveListModel::locate(const QString& id, int hint) const {
    // The hint is used only when it is in range and holds the same id; otherwise a scan finds the
    // first row with that id, or -1.
    if (hint >= 0 && hint < count() && rows_[hint].id == id) return hint;
    return indexOf(id);
}

int LiveListModel::clampInsert(int index) const { return std::clamp(index, 0, count()); }

void LiveListModel::add(const DocumentChange& change) {
    if (indexOf(change.id) >= 0) {
        modify(change);
        return;
    }
    // No index appends, and an index past the end also appends: 7 with 3 rows inserts at 3.
    const int at = clampInsert(change.newIndex < 0 ? count() : change.newIndex);
    beginInsertRows({}, at, at);
    rows_.insert(at, Row{change.id, convert(change)});
    endInsertRows();
}

void LiveListModel::modify(const DocumentChange& change) {
    int row = locate(change.id, change.oldIndex);
    if (row < 0) {
        // An update of an unknown document becomes an insert at its new index, as if it had been
        // added.
        add(DocumentChange{DocumentChange::Type::added, -1, change.newIndex, change.id, change.data});
        return;
    }
    if (change.newIndex >= 0) {
        // Clamped to the last row because the row moves among existing rows: 5 with 3 rows moves
        // it to 2. A negative newIndex leaves the row in place.
        const int to = std::clamp(change.newIndex, 0, count() - 1);
        moveRow(row, to);
        row = to;
    }
    rows_[row].item = convert(change);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {ItemRole});
}

void LiveListModel::remove(const DocumentChange& change) {
    const int row = locate(change.id, change.oldIndex);
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void LiveListModel::moveRow(int from, int to) {
    if (from == to) return;
    // Qt names the destination as the row the moved one will sit before, in the old numbering.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    rows_.move(from, to);
    endMoveRows();
}

QString LiveListModel::idAt(int row) const { return row >= 0 && row < count() ? rows_[row].id : QString(); }

QVariant LiveListModel::itemAt(int row) const { return row >= 0 && row < count() ? rows_[row].item : QVariant(); }

int LiveListModel::indexOf(const QString& id) const {
    for (int row = 0; row < count(); ++row) {
        if (rows_[row].id == id) return row;
    }
    return -1;
}

// A flat list: any valid parent has no children.
int LiveListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant LiveListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case DocumentIdRole: return row.id;
    case ItemRole: return row.item;
    default: return {};
    }
}

QHash<int, QByteArray> LiveListModel::roleNames() const { return {{DocumentIdRole, "documentId"}, {ItemRole, "item"}}; }

}  // namespace velmorant
