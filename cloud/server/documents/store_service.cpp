#include "documents/store_service.h"

#include "util/log.h"

#include <algorithm>

namespace velmorant::server {

StoreService::StoreService(std::unique_ptr<store::StorageEngine> engine, store::AccessRules rules)
    : store_(std::move(engine)), rules_(std::move(rules)) {}

store::CommitResult StoreService::commitAs(const store::Auth& auth, const store::CommitRequest& request) {
    if (request.writeId.empty()) return publish(store_.commit(request, rules_.writeCheck(auth)));
    // A key is the caller's own: another caller's commit with the same key is a commit of its own.
    store::CommitRequest scoped = request;
    scoped.writeId = (auth ? auth->uid : std::string("-")) + ":" + request.writeId;
    return publish(store_.commit(scoped, rules_.writeCheck(auth)));
}

store::CommitResult StoreService::commitAsServer(const store::CommitRequest& request) {
    return publish(store_.commit(request));
}

std::shared_ptr<void> StoreService::observeCommits(CommitObserver observer) {
    auto held = std::make_shared<CommitObserver>(std::move(observer));
    observers_.push_back(held);
    return held;
}

store::CommitResult StoreService::publish(store::CommitResult result) {
    if (result.changes.empty()) return result;
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    // A copy: an observer may add or drop listeners while it runs.
    const auto observers = observers_;
    for (const auto& weak : observers) {
        if (const auto observer = weak.lock()) {
            try {
                (*observer)(result);
            } catch (const std::exception& error) {
                // The commit stands; one failing listener must not hide it from the others.
                logError(std::string("a live listener failed: ") + error.what());
            }
        }
    }
    return result;
}

}  // namespace velmorant::server
