#include "documents/store_service.h"

#include <utility>

namespace velmorant::server {

StoreService::StoreService(std::unique_ptr<store::StorageEngine> engine, store::AccessRules rules, store::Clock clock)
    : store_(std::move(engine), std::move(clock)), rules_(std::move(rules)) {}

store::CommitResult StoreService::commitAs(const store::Auth& auth, const store::CommitRequest& request) {
    store::CommitRequest scoped = request;
    // Server duties pace the caller's writes that start them (Triggers).
    scoped.writerUid = auth ? auth->uid : std::string();
    if (request.writeId.empty()) return commit(scoped, rules_.writeCheck(auth));
    // A key is the caller's own: another caller's commit with the same key is a commit of its own.
    scoped.writeId = (auth ? auth->uid : std::string("-")) + ":" + request.writeId;
    return commit(scoped, rules_.writeCheck(auth));
}

store::CommitResult StoreService::commitAsServer(const store::CommitRequest& request) { return commit(request, {}); }

store::CommitResult StoreService::commit(const store::CommitRequest& request, const store::WriteCheck& check) {
    if (!fanOutProbe_) return publish(store_.commit(request, check), nullptr);
    auto trace = std::make_shared<FanOutTrace>(fanOutProbe_, FanOutTiming::Clock::now());
    auto result = store_.commit(request, check);
    trace->markDurable();
    return publish(std::move(result), std::move(trace));
}

store::CommitResult StoreService::publish(store::CommitResult result, std::shared_ptr<FanOutTrace> trace) {
    if (result.changes.empty()) return result;
    // A listener's work may commit again (nested): each commit's frames count for that commit.
    auto outer = std::exchange(fanOut_, std::move(trace));
    const auto outerCommit = std::exchange(publishing_, ++published_);
    try {
        listeners_.dispatch(result);
    } catch (...) {
        fanOut_ = std::move(outer);
        publishing_ = outerCommit;
        throw;
    }
    if (fanOut_) fanOut_->markQueued();
    fanOut_ = std::move(outer);
    publishing_ = outerCommit;
    return result;
}

std::shared_ptr<void> StoreService::fanOutHold() {
    if (!fanOut_) return nullptr;
    fanOut_->countFrame();
    return fanOut_;
}

}  // namespace velmorant::server
