#pragma once
// The document store as the service runs it: one store on the I/O thread, the access rules, and
// the live listeners that hear of every commit (the clients' and the server's own).

#include <velmorant/store/access_rules.h>
#include <velmorant/store/document_store.h>

#include <functional>
#include <memory>
#include <vector>

namespace velmorant::server {

class StoreService {
public:
    StoreService(std::unique_ptr<store::StorageEngine> engine, store::AccessRules rules);

    store::DocumentStore& store() { return store_; }
    const store::AccessRules& rules() const { return rules_; }
    store::DocumentReader& reader() { return store_.engine(); }

    // A client's commit, each write decided by the rules for that caller.
    store::CommitResult commitAs(const store::Auth& auth, const store::CommitRequest& request);
    // The server's own commit (functions, claims): no rules apply.
    store::CommitResult commitAsServer(const store::CommitRequest& request);

    // Told of every commit after it is durable, in commit order. Dropped when the token is destroyed.
    using CommitObserver = std::function<void(const store::CommitResult&)>;
    std::shared_ptr<void> observeCommits(CommitObserver observer);

private:
    store::CommitResult publish(store::CommitResult result);

    store::DocumentStore store_;
    store::AccessRules rules_;
    std::vector<std::weak_ptr<CommitObserver>> observers_;
};

}  // namespace velmorant::server
