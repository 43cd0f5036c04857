#include "documents/store_service.h"

#include <algorithm>
#include <utility>

namespace velmorant::server {

StoreService::StoreService(std::unique_ptr<store::StorageEngine> engine, store::AccessRules rules, store::Clock clock)
    : store_(std::move(engine), std::move(clock)), rules_(std::move(rules)) {}

namespace {

// The account a commit writes for, told to the store for as long as the commit runs (the
// documents of no dealership it writes count toward that account).
class WritingAccount {
public:
    WritingAccount(store::StorageEngine& engine, const std::string& uid) : engine_(engine) {
        engine_.setWritingAccount(uid);
    }
    ~WritingAccount() { engine_.setWritingAccount({}); }
    WritingAccount(const WritingAccount&) = delete;
    WritingAccount& operator=(const WritingAccount&) = delete;

private:
    store::StorageEngine& engine_;
};

}  // namespace

store::CommitResult StoreService::commitAs(const store::Auth& auth, const store::CommitRequest& request) {
    const std::string uid = auth ? auth->uid : std::string();
    // Each write passes every check in turn: the rules, then the stored bytes it adds.
    std::vector<store::WriteCheck> checks{rules_.writeCheck(auth)};
    if (usage_) {
        checks.push_back([growth = std::make_shared<CommitGrowth>(*usage_, uid)](
                             const store::ResourcePath&, const std::optional<store::Document>& before,
                             const std::optional<store::Document>& after, store::DocumentReader&) {
            growth->add(before, after);
            return true;
        });
    }
    std::shared_ptr<WritePace::Commit> paced;
    if (pace_ && !uid.empty()) {
        paced = std::make_shared<WritePace::Commit>(*pace_, uid, store_.now());
        checks.push_back([paced](const store::ResourcePath&, const std::optional<store::Document>&,
                                 const std::optional<store::Document>& after, store::DocumentReader&) {
            paced->add(after);
            return true;
        });
    }
    const store::WriteCheck check = [&checks](
                                        const store::ResourcePath& path, const std::optional<store::Document>& before,
                                        const std::optional<store::Document>& after, store::DocumentReader& reader) {
        return std::all_of(checks.begin(), checks.end(),
                           [&](const store::WriteCheck& c) { return c(path, before, after, reader); });
    };
    store::CommitRequest scoped = request;
    // Server duties pace the caller's writes that start them (Duties); the stored bytes of
    // documents of no dealership count toward the caller.
    scoped.writerUid = uid;
    // A key is the caller's own: another caller's commit with the same key is a commit of its own.
    if (!request.writeId.empty()) scoped.writeId = (auth ? auth->uid : std::string("-")) + ":" + request.writeId;
    store::CommitResult result = commit(scoped, check);
    if (paced) paced->committed();
    return result;
}

void StoreService::limitStoredBytes(StoredBytesLimits limits, TenantUsage::FreeDisk freeDisk,
                                    TenantUsage::FileBytes fileBytes) {
    usage_ = std::make_unique<TenantUsage>(store_.engine(), limits, std::move(freeDisk), std::move(fileBytes));
}

store::CommitResult StoreService::commitAsServer(const store::CommitRequest& request) { return commit(request, {}); }

store::CommitResult StoreService::commit(const store::CommitRequest& request, const store::WriteCheck& check) {
    // The writer holds only while the store commits: listeners told of it may commit in turn.
    const auto commitAsWriter = [&] {
        WritingAccount writing(store_.engine(), request.writerUid);
        return store_.commit(request, check);
    };
    if (!fanOutProbe_) return publish(commitAsWriter(), nullptr);
    auto trace = std::make_shared<FanOutTrace>(fanOutProbe_, FanOutTiming::Clock::now());
    auto result = commitAsWriter();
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
