#pragma once
// The document store as the service runs it: one store on the I/O thread, the access rules, and
// the live listeners that hear of every commit (the clients' and the server's own).

#include "documents/listen_index.h"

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

    // The live targets of every listen socket: each commit, once durable and in commit order, is
    // told to the targets it concerns.
    ListenIndex& listeners() { return listeners_; }

private:
    store::CommitResult publish(store::CommitResult result);

    store::DocumentStore store_;
    store::AccessRules rules_;
    ListenIndex listeners_;
};

}  // namespace velmorant::server
