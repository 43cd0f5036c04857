#include "documents/listen_index.h"

#include "util/crypto.h"
#include "util/log.h"

#include <velmorant/store/index_key.h>

#include <limits>
#include <optional>

namespace velmorant::server {
namespace {

// The values a query pins with "==" (or "in" with one value), by field; the first one wins when a
// field is pinned twice (a document must carry both to match, so either one finds it).
std::map<store::FieldPath, const store::Value*> pinnedValues(const store::Query& query) {
    std::map<store::FieldPath, const store::Value*> pinned;
    for (const auto& filter : query.filters) {
        if (filter.op == store::FilterOp::equal)
            pinned.emplace(filter.field, &filter.value);
        else if (filter.op == store::FilterOp::in && filter.value.kind() == store::Value::Kind::array &&
                 filter.value.asArray().size() == 1)
            pinned.emplace(filter.field, &filter.value.asArray()[0]);
    }
    return pinned;
}

// Values that are equal as a filter compares them (1 and 1.0) share a key.
void appendKey(std::string& key, const store::Value& value) {
    const std::string part = store::indexKey(value);
    key += std::to_string(part.size());
    key += ':';
    key += part;
}

// A long key is filed by its digest (a '#' and 16 bytes; a plain key starts with a digit), so a
// target pinned to a long value costs the index a few bytes instead of a copy of the value. Two
// keys sharing a digest would only make a commit look at a target it does not concern.
std::string compactKey(std::string key) {
    constexpr std::size_t longest = 48;
    if (key.size() <= longest) return key;
    return '#' + compactDigest(key);
}

// The key a document has under a shape; none when it lacks one of the fields.
std::optional<std::string> documentKey(const std::vector<store::FieldPath>& shape, const store::Document& document) {
    std::string key;
    for (const auto& field : shape) {
        const store::Value* value = store::findField(document.fields, field);
        if (!value) return std::nullopt;
        appendKey(key, *value);
    }
    return compactKey(std::move(key));
}

template <typename Index, typename Key, typename Ref>
void dropFrom(Index& index, const Key& key, const Ref& ref) {
    const auto found = index.find(key);
    if (found == index.end()) return;
    found->second.erase(ref);
    if (found->second.empty()) index.erase(found);
}

}  // namespace

std::string queryShapeOf(const store::Query& query) {
    // Each field path goes with its length, so no field can pass for the separators.
    std::string shape;
    const auto append = [&shape](const store::FieldPath& field, char how) {
        const std::string text = field.toString();
        shape += std::to_string(text.size());
        shape += ':';
        shape += text;
        shape += how;
    };
    for (const auto& filter : query.filters) append(filter.field, static_cast<char>('a' + static_cast<int>(filter.op)));
    shape += '|';
    for (const auto& order : query.orderBy)
        append(order.field, order.direction == store::Direction::ascending ? '+' : '-');
    return shape;
}

void ListenIndex::addQuery(ListenSink& sink, std::int64_t targetId, const store::Query& query) {
    const Ref ref{&sink, targetId};
    remove(sink, targetId);
    Filed filed;
    filed.collection = query.collection.toString();
    for (const auto& [field, value] : pinnedValues(query)) {
        filed.shape.push_back(field);
        appendKey(filed.key, *value);
    }
    filed.key = compactKey(std::move(filed.key));
    queries_[filed.collection][filed.shape][filed.key].insert(ref);
    targets_.emplace(ref, std::move(filed));
}

void ListenIndex::addDocument(ListenSink& sink, std::int64_t targetId, const store::ResourcePath& path) {
    const Ref ref{&sink, targetId};
    remove(sink, targetId);
    Filed filed;
    filed.document = path.toString();
    documents_[filed.document].insert(ref);
    targets_.emplace(ref, std::move(filed));
}

void ListenIndex::setDecisionReads(ListenSink& sink, std::int64_t targetId, std::set<std::string> paths) {
    const auto target = targets_.find(Ref{&sink, targetId});
    if (target == targets_.end()) return;
    for (const auto& path : target->second.reads) dropFrom(reads_, path, target->first);
    for (const auto& path : paths) reads_[path].insert(target->first);
    target->second.reads = std::move(paths);
}

void ListenIndex::unfile(const Ref& ref, const Filed& filed) {
    for (const auto& path : filed.reads) dropFrom(reads_, path, ref);
    if (!filed.document.empty()) dropFrom(documents_, filed.document, ref);
    if (filed.document.empty()) {
        const auto collection = queries_.find(filed.collection);
        if (collection == queries_.end()) return;
        const auto shape = collection->second.find(filed.shape);
        if (shape == collection->second.end()) return;
        dropFrom(shape->second, filed.key, ref);
        if (shape->second.empty()) collection->second.erase(shape);
        if (collection->second.empty()) queries_.erase(collection);
    }
}

void ListenIndex::remove(ListenSink& sink, std::int64_t targetId) {
    const auto target = targets_.find(Ref{&sink, targetId});
    if (target == targets_.end()) return;
    unfile(target->first, target->second);
    targets_.erase(target);
}

void ListenIndex::removeSink(ListenSink& sink) {
    auto it = targets_.lower_bound(Ref{&sink, std::numeric_limits<std::int64_t>::min()});
    while (it != targets_.end() && it->first.sink == &sink) {
        unfile(it->first, it->second);
        it = targets_.erase(it);
    }
}

void ListenIndex::collect(const store::DocumentChange& change, std::map<Ref, TargetConcern>& concerned) const {
    const std::string path = change.path.toString();
    if (const auto readers = reads_.find(path); readers != reads_.end()) {
        for (const auto& ref : readers->second) concerned[ref].decision = true;
    }
    if (const auto watchers = documents_.find(path); watchers != documents_.end()) {
        for (const auto& ref : watchers->second) {
            // The rules of a document may rest on the document itself.
            concerned[ref].decision = true;
            concerned[ref].result = true;
        }
    }
    const auto collection = queries_.find(change.path.parent().toString());
    if (collection == queries_.end()) return;
    for (const auto& [shape, byKey] : collection->second) {
        for (const auto* version : {&change.before, &change.after}) {
            if (!*version) continue;
            const auto key = documentKey(shape, **version);
            if (!key) continue;
            if (const auto targets = byKey.find(*key); targets != byKey.end()) {
                for (const auto& ref : targets->second) concerned[ref].result = true;
            }
        }
    }
}

void ListenIndex::dispatch(const store::CommitResult& result) {
    std::map<Ref, TargetConcern> concerned;
    for (const auto& change : result.changes) collect(change, concerned);
    std::map<ListenSink*, std::map<std::int64_t, TargetConcern>> bySink;
    for (const auto& [ref, concern] : concerned) bySink[ref.sink][ref.targetId] = concern;
    for (const auto& [sink, targets] : bySink) {
        // A sink removed by an earlier one in this loop has no targets left here.
        const auto any = targets_.lower_bound(Ref{sink, std::numeric_limits<std::int64_t>::min()});
        if (any == targets_.end() || any->first.sink != sink) continue;
        try {
            sink->onCommit(result, targets);
        } catch (const std::exception& error) {
            // The commit stands; one failing listener must not hide it from the others.
            logError(std::string("a live listener failed: ") + error.what());
        }
    }
}

}  // namespace velmorant::server
