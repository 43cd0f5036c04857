#include "velmorant/store/query_view.h"

#include <algorithm>
#include <map>

namespace velmorant::store {

namespace {

bool sameVersion(const Document& a, const Document& b) {
    return a.updateTime == b.updateTime && identical(a.fields, b.fields);
}

int indexOfPath(const std::vector<Document>& documents, const ResourcePath& path) {
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (documents[i].path == path) return static_cast<int>(i);
    }
    return -1;
}

// Inserts keeping the list sorted by the versions it holds; gives the index used.
int insertSorted(const ResultOrder& order, std::vector<Document>& documents, const Document& document) {
    const auto at = std::lower_bound(documents.begin(), documents.end(), document,
                                     [&](const Document& a, const Document& b) { return compareInOrder(order, a, b) < 0; });
    const auto index = static_cast<int>(at - documents.begin());
    documents.insert(at, document);
    return index;
}

}  // namespace

std::vector<ResultChange> diffResults(const ResultOrder& order, const std::vector<Document>& before,
                                      const std::vector<Document>& after) {
    std::map<std::string, const Document*> oldByPath;
    std::map<std::string, const Document*> newByPath;
    for (const auto& d : before) oldByPath[d.path.toString()] = &d;
    for (const auto& d : after) newByPath[d.path.toString()] = &d;

    // The list as the changes so far leave it, sorted by the versions it holds.
    std::vector<const Document*> working;
    for (const auto& d : before) working.push_back(&d);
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

    std::vector<ResultChange> changes;
    for (const auto& d : before) {
        if (newByPath.contains(d.path.toString())) continue;
        const int index = indexOf(d);
        working.erase(working.begin() + index);
        changes.push_back({ChangeType::removed, d, index, -1});
    }
    for (const auto& d : after) {
        if (oldByPath.contains(d.path.toString())) continue;
        changes.push_back({ChangeType::added, d, -1, insert(d)});
    }
    for (const auto& d : after) {
        const auto old = oldByPath.find(d.path.toString());
        if (old == oldByPath.end() || sameVersion(*old->second, d)) continue;
        const int oldIndex = indexOf(d);
        working.erase(working.begin() + oldIndex);
        changes.push_back({ChangeType::modified, d, oldIndex, insert(d)});
    }
    return changes;
}

QueryView::QueryView(Query query) : query_(std::move(query)), order_(resultOrder(query_)) {}

ViewSnapshot QueryView::reset(std::vector<Document> documents) {
    ViewSnapshot snapshot{documents, diffResults(order_, documents_, documents)};
    documents_ = std::move(documents);
    return snapshot;
}

QueryView::Update QueryView::apply(const std::vector<DocumentChange>& changes) {
    const bool limited = query_.limit.has_value();
    const auto limit = limited ? static_cast<std::size_t>(*query_.limit) : 0;
    // A full limited result may have unseen documents after its last one.
    const bool full = limited && documents_.size() >= limit;
    const std::optional<Document> boundary = full && !documents_.empty() ? std::optional(documents_.back()) : std::nullopt;

    std::vector<Document> next = documents_;
    bool touched = false;
    for (const auto& change : changes) {
        if (change.path.parent() != query_.collection) continue;
        if (const int index = indexOfPath(next, change.path); index >= 0) {
            next.erase(next.begin() + index);
            touched = true;
        }
        if (change.after && matchesQuery(query_, order_, *change.after)) {
            insertSorted(order_, next, *change.after);
            touched = true;
        }
    }
    if (!touched) return {};
    if (limited && next.size() > limit) next.resize(limit);
    if (full) {
        const bool tooShort = next.size() < limit;
        const bool pastBoundary = !next.empty() && compareInOrder(order_, next.back(), *boundary) > 0;
        if (tooShort || pastBoundary) return {true, {}};
    }
    return {false, reset(std::move(next))};
}

}  // namespace velmorant::store
