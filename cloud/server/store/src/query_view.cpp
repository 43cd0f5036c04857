/*
 * Keeps a live query result and reports how it changes. QueryView holds the current documents as
 * pooled shared copies, sorted in result order. reset replaces the whole list and apply folds in
 * document changes; both end in hold, which stores the list, recomputes its byte size and returns
 * a snapshot with the diff from the previous list. diffResults turns two lists into ordered
 * removed, added and modified changes.
 */
#include "velmorant/store/query_view.h"

#include <algorithm>
#include <map>

namespace velmorant::store {

namespace {

// The same object is the same version by definition; otherwise the update times and the field
// contents must both agree.
bool sameVersion(const Document& a, const Document& b) {
    return &a == &b || (a.updateTime == b.updateTime && identical(a.fields, b.fields));
}

// A linear scan by path, returning -1 when the path is absent.
int indexOfPath(const std::vector<SharedDocument>& documents, const ResourcePath& path) {
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (documents[i]->path == path) return static_cast<int>(i);
    }
    return -1;
}

// Inserts keeping the list sorted by the versions it holds; gives the index used.
int insertSorted(const ResultOrder& order, std::vector<SharedDocument>& documents, SharedDocument document) {
    const auto at = std::lower_bound(
        documents.begin(), documents.end(), document,
        [&](const SharedDocument& a, const SharedDocument& b) { return compareInOrder(order, *a, *b) < 0; });
    const auto index = static_cast<int>(at - documents.begin());
    documents.insert(at, std::move(document));
    return index;
}

const Document* addressOf(const Document& document) { return &document; }
const Document* addressOf(const SharedDocument& document) { return document.get(); }

// Reduces both Document lists and SharedDocument lists to plain pointers, so one diff routine
// serves both.
template <typename List>
std::vector<const Document*> addressesOf(const List& documents) {
    std::vector<const Document*> out;
    out.reserve(documents.size());
    for (const auto& d : documents) out.push_back(addressOf(d));
    return out;
}

std::vector<ResultChange> diffAddresses(const ResultOrder& order, const std::vector<const Document*>& before,
                                        const std::vector<const Document*>& after) {
    // Keyed by path text, so a document present in both lists pairs up as its old and new version.
    std::map<std::string, const Document*> oldByPath;
    std::map<std::string, const Document*> newByPath;
    for (const auto* d : before) oldByPath[d->path.toString()] = d;
    for (const auto* d : after) newByPath[d->path.toString()] = d;

    // The list as the changes so far leave it, sorted by the versions it holds.
    std::vector<const Document*> working = before;
    auto indexOf = [&](const Document& d) {
        for (std::size_t i = 0; i < working.size(); ++i) {
            if (working[i]->path == d.path) return static_cast<int>(i);
        }
        return -1;
    };
    auto insert = [&](const Document& d) {
        const auto at = std::lower_bound(working.begin(), working.end(), &d, [&](const Document* a, const Document* b) {
            return compareInOrder(order, *a, *b) < 0;
        });
        const auto index = static_cast<int>(at - working.begin());
        working.insert(at, &d);
        return index;
    };

    // Changes are emitted in three passes: removals, then additions, then modifications. Each
    // index is taken from working as the earlier changes left it. Example: before [A,B,C], after
    // [B,C,D] with D sorting last: A is removed at index 0, leaving [B,C], and D is then added at
    // index 2.
    std::vector<ResultChange> changes;
    for (const auto* d : before) {
        if (newByPath.contains(d->path.toString())) continue;
        const int index = indexOf(*d);
        working.erase(working.begin() + index);
        changes.push_back({ChangeType::removed, *d, index, -1});
    }
    for (const auto* d : after) {
        if (oldByPath.contains(d->path.toString())) continue;
        changes.push_back({ChangeType::added, *d, -1, insert(*d)});
    }
    // A modified document leaves its old position and is reinserted by its new version, so its old
    // and new indexes differ when its order fields changed; versions that sameVersion finds equal
    // yield no change.
    for (const auto* d : after) {
        const auto old = oldByPath.find(d->path.toString());
        if (old == oldByPath.end() || sameVersion(*old->second, *d)) continue;
        const int oldIndex = indexOf(*d);
        working.erase(working.begin() + oldIndex);
        changes.push_back({ChangeType::modified, *d, oldIndex, insert(*d)});
    }
    return changes;
}

}  // namespace

std::vector<ResultChange> diffResults(const ResultOrder& order, const std::vector<Document>& before,
                                      const std::vector<Document>& after) {
    return diffAddresses(order, addressesOf(before), addressesOf(after));
}

std::vector<ResultChange> diffResults(const ResultOrder& order, const std::vector<SharedDocument>& before,
                                      const std::vector<SharedDocument>& after) {
    return diffAddresses(order, addressesOf(before), addressesOf(after));
}

// A null pool is replaced with a freshly made one.
QueryView::QueryView(Query query, std::shared_ptr<DocumentPool> pool)
    : query_(std::move(query)),
      order_(resultOrder(query_)),
      pool_(pool ? std::move(pool) : std::make_shared<DocumentPool>()) {}

ViewSnapshot QueryView::reset(std::vector<Document> documents) {
    std::vector<SharedDocument> shared;
    shared.reserve(documents.size());
    for (const auto& document : documents) shared.push_back(pool_->share(document));
    return hold(std::move(shared));
}

ViewSnapshot QueryView::hold(std::vector<SharedDocument> documents) {
    // The diff is taken against the old list before documents_ is replaced, and resultBytes_ is
    // then recomputed from scratch.
    ViewSnapshot snapshot{documents, diffResults(order_, documents_, documents)};
    documents_ = std::move(documents);
    resultBytes_ = 0;
    for (const auto& document : documents_) resultBytes_ += documentSize(document->path, document->fields);
    return snapshot;
}

QueryView::Update QueryView::apply(const std::vector<DocumentChange>& changes) {
    const bool limited = query_.limit.has_value();
    const auto limit = limited ? static_cast<std::size_t>(*query_.limit) : 0;
    // A full limited result may have unseen documents after its last one.
    const bool full = limited && documents_.size() >= limit;
    // The last held document marks how far the held result reaches into the full ordering.
    const SharedDocument boundary = full && !documents_.empty() ? documents_.back() : nullptr;

    std::vector<SharedDocument> next = documents_;
    bool touched = false;
    for (const auto& change : changes) {
        // Changes outside the queried collection are ignored. Each change first drops any held
        // version of its path and then inserts the new version if it still matches, so a change
        // with no after version only removes.
        if (change.path.parent() != query_.collection) continue;
        if (const int index = indexOfPath(next, change.path); index >= 0) {
            next.erase(next.begin() + index);
            touched = true;
        }
        if (change.after && matchesQuery(query_, order_, *change.after)) {
            insertSorted(order_, next, pool_->share(*change.after));
            touched = true;
        }
    }
    // Nothing held changed and nothing entered: returns a default Update without computing a diff.
    if (!touched) return {};
    if (limited && next.size() > limit) next.resize(limit);
    if (full) {
        // Either the result fell below the limit, or its new last document sorts past the old
        // boundary. Documents beyond the boundary were never held, so the view cannot fill or
        // check that tail itself; it returns an update flagged true with no snapshot and leaves
        // documents_ unchanged.
        const bool tooShort = next.size() < limit;
        const bool pastBoundary = !next.empty() && compareInOrder(order_, *next.back(), *boundary) > 0;
        if (tooShort || pastBoundary) return {true, {}};
    }
    return {false, hold(std::move(next))};
}

}  // namespace velmorant::store
