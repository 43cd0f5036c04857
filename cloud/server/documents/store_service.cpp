#include "documents/store_service.h"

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

store::CommitResult StoreService::publish(store::CommitResult result) {
    if (result.changes.empty()) return result;
    listeners_.dispatch(result);
    return result;
}

}  // namespace velmorant::server
