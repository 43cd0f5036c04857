/*
 * Runs a store query over documents held on this machine and computes the change list between two
 * shown results. LocalQuery parses its field paths once and completes the order with the unordered
 * inequality fields and the document path. It then filters, sorts and limits the candidates;
 * holds() applies one filter, using kindRank and compareValues. resultChanges pairs the old and
 * new results by path and keeps fixed a longest run of unchanged documents still in their old
 * order. It replays removals, additions and modifications over a linked list, and the list's final
 * order, counted with a Fenwick tree, gives each change's indices.
 */
#include "local_view.h"

#include "store_values.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace velmorant::cloud::store_detail {

namespace {

// Every operator other than "==", "in" and "array-contains" counts as an inequality, including
// "!=".
bool isInequality(const QString& op) { return op != "==" && op != "in" && op != "array-contains"; }

constexpr int kArrayRank = 7;

// Range operators also require value and filter value to have the same kindRank, so a number never
// satisfies `< "a"` whatever compareValues says across kinds.
bool holds(const QString& op, const QVariant& filterValue, const QVariant& value) {
    const bool sameKind = kindRank(value) == kindRank(filterValue);
    // Holds when the value equals any listed option. A filter value that is not a list gives no
    // options and so never holds.
    if (op == "in") {
        const QVariantList options = filterValue.toList();
        return std::any_of(options.begin(), options.end(),
                           [&](const QVariant& o) { return compareValues(value, o) == 0; });
    }
    if (op == "array-contains") {
        if (kindRank(value) != kArrayRank) return false;
        const QVariantList elements = value.toList();
        return std::any_of(elements.begin(), elements.end(),
                           [&](const QVariant& e) { return compareValues(e, filterValue) == 0; });
    }
    const int order = compareValues(value, filterValue);
    if (op == "==") return order == 0;
    // "!=" also rejects any value whose kindRank is 0.
    if (op == "!=") return order != 0 && kindRank(value) != 0;
    if (op == "<") return sameKind && order < 0;
    if (op == "<=") return sameKind && order <= 0;
    if (op == ">") return sameKind && order > 0;
    if (op == ">=") return sameKind && order >= 0;
    // An operator not named above never matches.
    return false;
}

}  // namespace

LocalQuery::LocalQuery(const Query& query)
    : LocalQuery(query.collectionPath(), query.filters(), query.orders(), query.limitCount()) {}

LocalQuery::LocalQuery(QString collection, const QList<QueryFilter>& filters, const QList<QueryOrder>& orders,
                       std::optional<qint64> limit)
    : collection_(std::move(collection)), limit_(limit) {
    for (const auto& filter : filters) filters_.append({splitFieldPath(filter.field), filter.op, filter.value});
    // The implicit orders take the direction of the last explicit order-by, or ascending when
    // there is none.
    const bool descending = !orders.isEmpty() && orders.last().descending;
    for (const auto& order : orders) order_.append({splitFieldPath(order.field), order.descending});
    QList<QStringList> inequalities;
    // Each inequality field that no order-by names is collected once. For example, filters a>1,
    // b!=2 and a<5 with an order by b append only ["a"].
    for (const auto& filter : filters_) {
        if (!isInequality(filter.op)) continue;
        const bool ordered =
            std::any_of(order_.begin(), order_.end(), [&](const Order& o) { return o.field == filter.field; });
        if (!ordered && !inequalities.contains(filter.field)) inequalities.append(filter.field);
    }
    // By field path, as the server orders them.
    std::sort(inequalities.begin(), inequalities.end(), [](const QStringList& a, const QStringList& b) {
        // Field paths compare segment by segment on UTF-8 bytes, so [a] sorts before [a,b] and
        // [a,b] before [a,c].
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](const QString& x, const QString& y) { return x.toUtf8() < y.toUtf8(); });
    });
    for (const auto& field : inequalities) order_.append({field, descending});
    // The path order comes last, which breaks every tie between documents with distinct paths.
    order_.append({QStringList(), descending});
}

// Only documents whose parent is exactly the collection count, not documents in deeper
// subcollections.
bool LocalQuery::concerns(const QString& documentPath) const { return parentPath(documentPath) == collection_; }

bool LocalQuery::matches(const QVariantMap& data) const {
    for (const auto& filter : filters_) {
        // A missing field fails every filter, "!=" included.
        const QVariant* value = findField(data, filter.field);
        if (!value || !holds(filter.op, filter.value, *value)) return false;
    }
    for (const auto& order : order_) {
        // A document that lacks an ordered field is excluded even when no filter names that field.
        if (!order.field.isEmpty() && !findField(data, order.field)) return false;
    }
    return true;
}

// Candidates are taken by value so the kept documents can be moved out at the end.
QList<LocalDocument> LocalQuery::result(QList<LocalDocument> candidates) const {
    // Each row's order values are looked up once, not at every comparison.
    struct Row {
        qsizetype index;
        std::vector<const QVariant*> keys;
    };
    std::vector<Row> rows;
    rows.reserve(std::size_t(candidates.size()));
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (!matches(candidates.at(i).data)) continue;
        Row row{i, {}};
        for (const auto& order : order_) {
            // Path orders store no key. The comparator advances k only for non-empty fields, so
            // keys[k] stays aligned with order_. The pointers point into candidates, which stays
            // untouched until the copy-out.
            if (!order.field.isEmpty()) row.keys.push_back(findField(candidates.at(i).data, order.field));
        }
        rows.push_back(std::move(row));
    }
    const auto before = [&](const Row& a, const Row& b) {
        std::size_t k = 0;
        for (const auto& order : order_) {
            int c = 0;
            if (order.field.isEmpty()) {
                const QString& x = candidates.at(a.index).path;
                const QString& y = candidates.at(b.index).path;
                c = x < y ? -1 : (y < x ? 1 : 0);
            } else {
                c = compareValues(*a.keys[k], *b.keys[k]);
                ++k;
            }
            // The first order that differs decides, and descending reverses it.
            if (c != 0) return order.descending ? c > 0 : c < 0;
        }
        return false;
    };
    const std::size_t kept = limit_ ? std::min(rows.size(), std::size_t(*limit_)) : rows.size();
    // Only the first `kept` rows are sorted, so the cost is O(n log kept); a limit of 0 returns
    // nothing.
    std::partial_sort(rows.begin(), rows.begin() + std::ptrdiff_t(kept), rows.end(), before);
    QList<LocalDocument> result;
    result.reserve(qsizetype(kept));
    // Each row index is distinct, so no document is moved twice.
    for (std::size_t i = 0; i < kept; ++i) result.append(std::move(candidates[rows[i].index]));
    return result;
}

namespace {

// Counts live slots before a slot, in O(log n).
class SlotCounter {
public:
    // A Fenwick tree over the slots, stored one-based, with tree_[0] unused.
    explicit SlotCounter(std::size_t count) : tree_(count + 1, 0) {}  // ("slots" is a Qt keyword)
    void add(std::size_t slot, int delta) {
        // `i & (~i + 1)` is i's lowest set bit, the two's-complement form of i & -i.
        for (std::size_t i = slot + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    // Sums slots 0..slot-1, because add stores slot s at index s+1. With slots 0 and 2 live,
    // before(2) is 1 and before(3) is 2.
    int before(std::size_t slot) const {
        int sum = 0;
        for (std::size_t i = slot; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }

private:
    std::vector<int> tree_;
};

// The positions (in `values`) of one longest strictly increasing subsequence.
std::vector<std::size_t> longestIncreasing(const std::vector<int>& values) {
    std::vector<std::size_t> tails;  // index of the smallest tail of each length
    std::vector<std::ptrdiff_t> previous(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // lower_bound finds the first tail not less than the value, so an equal value replaces a
        // tail instead of extending it, which keeps the run strict.
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](std::size_t t, int v) { return values[t] < v; });
        if (at != tails.begin()) previous[i] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<std::size_t> kept;
    // Walks back from the last tail through the predecessor links. For [3,1,2] the tails end as
    // [1,2] and the walk gives positions 1 and 2; empty input gives an empty result.
    for (auto i = tails.empty() ? std::ptrdiff_t(-1) : std::ptrdiff_t(tails.back()); i >= 0;
         i = previous[std::size_t(i)]) {
        kept.push_back(std::size_t(i));
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

}  // namespace

// Documents that stay (same data, and in the same order among themselves) never move; every other
// one is placed right after its predecessor in the new result, which is already in place. Every
// placement is "insert after a node" in a list that keeps removed nodes, so one pass finds the
// final order of all nodes, and a counter over it gives each change's index: O(n log n).
QList<DocumentChange> resultChanges(const QList<DocumentSnapshot>& before, const QList<DocumentSnapshot>& after) {
    const int oldCount = int(before.size());
    const int newCount = int(after.size());
    QHash<QString, int> oldIndex;
    oldIndex.reserve(oldCount);
    // If two old documents share a path, the later index wins.
    for (int i = 0; i < oldCount; ++i) oldIndex.insert(before.at(i).path, i);
    std::vector<int> wasAt(std::size_t(newCount), -1);
    for (int i = 0; i < newCount; ++i) {
        const auto found = oldIndex.constFind(after.at(i).path);
        if (found != oldIndex.constEnd()) wasAt[std::size_t(i)] = *found;
    }
    // Old documents that no new document claims become removals.
    std::vector<bool> kept(std::size_t(oldCount), false);
    for (int i = 0; i < newCount; ++i) {
        if (wasAt[std::size_t(i)] >= 0) kept[std::size_t(wasAt[std::size_t(i)])] = true;
    }

    // Unchanged documents; those out of order among themselves are moved like modified ones.
    std::vector<int> unchangedAt;  // new indices
    std::vector<int> unchangedWas;
    for (int i = 0; i < newCount; ++i) {
        const int was = wasAt[std::size_t(i)];
        if (was < 0) continue;
        const DocumentSnapshot& old = before.at(was);
        const DocumentSnapshot& now = after.at(i);
        // "Unchanged" compares only the data and the pending-writes flag.
        if (old.data == now.data && old.metadata.hasPendingWrites == now.metadata.hasPendingWrites) {
            unchangedAt.push_back(i);
            unchangedWas.push_back(was);
        }
    }
    std::vector<bool> stays(std::size_t(newCount), false);
    // Among unchanged documents, those whose old indices form a longest increasing run stay. With
    // unchangedWas [2,0,1], the two from old 0 and 1 stay, and the one from old 2 is treated as
    // modified, that is, moved.
    for (const std::size_t k : longestIncreasing(unchangedWas)) stays[std::size_t(unchangedAt[k])] = true;

    // Nodes: 0 heads the list, 1..oldCount are the old result's documents, then one per placement.
    std::vector<int> next(std::size_t(oldCount) + 1);
    // The initial chain is 0→1→…→oldCount→end, which is the old result in order.
    for (int n = 0; n <= oldCount; ++n) next[std::size_t(n)] = n < oldCount ? n + 1 : -1;
    // The new node is spliced directly after the given one. Removed nodes are never unlinked, so
    // later insertions still have a fixed place relative to them.
    auto insertAfter = [&](int node) {
        const int created = int(next.size());
        next.push_back(next[std::size_t(node)]);
        next[std::size_t(node)] = created;
        return created;
    };
    struct Step {
        DocumentChange::Type type;
        int document;  // index in `before` for a removal, else in `after`
        int removedNode = -1;
        int insertedNode = -1;
    };
    std::vector<Step> steps;
    std::vector<int> nodeAt(std::size_t(newCount), -1);  // the node holding each new document, once placed
    for (int i = 0; i < newCount; ++i) {
        // A document that stays reuses its old node, old index + 1.
        if (stays[std::size_t(i)]) nodeAt[std::size_t(i)] = wasAt[std::size_t(i)] + 1;
    }
    for (int j = 0; j < oldCount; ++j) {
        if (!kept[std::size_t(j)]) steps.push_back({DocumentChange::Type::removed, j, j + 1, -1});
    }
    int anchor = 0;  // the last document placed so far among those that stay and the added ones
    for (int i = 0; i < newCount; ++i) {
        if (stays[std::size_t(i)]) {
            anchor = nodeAt[std::size_t(i)];
        } else if (wasAt[std::size_t(i)] < 0) {
            // Each addition goes after the previous staying or added document in the new order, so
            // consecutive additions chain in order.
            anchor = nodeAt[std::size_t(i)] = insertAfter(anchor);
            steps.push_back({DocumentChange::Type::added, i, -1, anchor});
        }
    }
    for (int i = 0; i < newCount; ++i) {
        if (stays[std::size_t(i)] || wasAt[std::size_t(i)] < 0) continue;
        // By this point every earlier new document has a node: staying and added ones from above,
        // modified ones from earlier iterations. The first document goes after the head.
        nodeAt[std::size_t(i)] = insertAfter(i == 0 ? 0 : nodeAt[std::size_t(i - 1)]);
        steps.push_back({DocumentChange::Type::modified, i, wasAt[std::size_t(i)] + 1, nodeAt[std::size_t(i)]});
    }

    std::vector<std::size_t> slot(next.size(), 0);
    std::size_t order = 0;
    // Numbers every node in final list order; removed nodes keep their slots but are no longer
    // live.
    for (int n = 0; n >= 0; n = next[std::size_t(n)]) slot[std::size_t(n)] = order++;
    SlotCounter live(next.size());
    // At the start only the old documents are live, which matches the old result before any
    // change.
    for (int n = 1; n <= oldCount; ++n) live.add(slot[std::size_t(n)], 1);

    QList<DocumentChange> changes;
    changes.reserve(qsizetype(steps.size()));
    // Each index counts the live nodes ahead at the moment the step applies. For before [A,B] and
    // after [B,A], A stays, and B is modified with node 3 inserted after the head. The removal
    // gives from = 1, and the insertion gives to = 0.
    for (const Step& step : steps) {
        int from = -1;
        int to = -1;
        if (step.removedNode >= 0) {
            from = live.before(slot[std::size_t(step.removedNode)]);
            live.add(slot[std::size_t(step.removedNode)], -1);
        }
        if (step.insertedNode >= 0) {
            to = live.before(slot[std::size_t(step.insertedNode)]);
            live.add(slot[std::size_t(step.insertedNode)], 1);
        }
        const DocumentSnapshot& document =
            step.type == DocumentChange::Type::removed ? before.at(step.document) : after.at(step.document);
        changes.append({step.type, document, from, to});
    }
    return changes;
}

}  // namespace velmorant::cloud::store_detail
