#include "documents/live_query.h"

#include <velmorant/store/store_json.h>
#include <velmorant/store/value_json.h>

#include "util/crypto.h"

#include <nlohmann/json.hpp>

namespace velmorant::server {
namespace {

using nlohmann::json;

const char* changeTypeName(store::ChangeType type) {
    switch (type) {
    case store::ChangeType::added: return "added";
    case store::ChangeType::modified: return "modified";
    case store::ChangeType::removed: return "removed";
    }
    return "modified";
}

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

bool sameResult(const std::vector<store::SharedDocument>& a, const std::vector<store::SharedDocument>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->path != b[i]->path || a[i]->updateTime != b[i]->updateTime) return false;
    }
    return true;
}

}  // namespace

EncodedChanges encodeChanges(const std::vector<store::ResultChange>& changes, store::Timestamp readTime) {
    json list = json::array();
    for (const auto& change : changes) {
        list.push_back({{"type", changeTypeName(change.type)},
                        {"document", store::documentToJson(change.document)},
                        {"oldIndex", change.oldIndex},
                        {"newIndex", change.newIndex}});
    }
    return {dump(list), dump(json(store::formatTimestamp(readTime))), changes.empty()};
}

const EncodedChanges& LiveQuery::changesFor(std::uint64_t commit, const std::vector<store::DocumentChange>& changes,
                                            store::DocumentStore& store) {
    if (commit != 0 && commit == appliedCommit_) return applied_;
    auto update = view_.apply(changes);
    if (update.needsRequery) update.snapshot = view_.reset(store.runQuery(view_.query()));
    applied_ = update.snapshot.changes.empty()
                   ? EncodedChanges{}
                   : encodeChanges(update.snapshot.changes, store.engine().lastCommitTime());
    appliedCommit_ = commit;
    return applied_;
}

std::shared_ptr<LiveQuery> LiveQueries::join(store::QueryView fresh) {
    // Filed by a digest of the query's text, which may be long; a query shares only an equal one.
    const json text = store::queryToJson(fresh.query());
    auto& slot = byQuery_[compactDigest(dump(text))];
    // A shared result that differs from the stored one missed a commit: it stays with the
    // targets it has, and this query starts afresh.
    if (auto shared = slot.lock();
        shared && store::queryToJson(shared->query()) == text && sameResult(shared->documents(), fresh.documents()))
        return shared;
    auto made = std::make_shared<LiveQuery>(std::move(fresh));
    slot = made;
    // Now and then, forget the queries nobody listens to any more.
    if (++joins_ % 256 == 0) std::erase_if(byQuery_, [](const auto& entry) { return entry.second.expired(); });
    return made;
}

}  // namespace velmorant::server
