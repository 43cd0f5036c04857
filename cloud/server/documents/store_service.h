#pragma once
// The document store as the service runs it: one store on the I/O thread, the access rules, and
// the live listeners that hear of every commit (the clients' and the server's own).

#include "documents/fan_out_trace.h"
#include "documents/listen_index.h"
#include "documents/live_query.h"
#include "documents/tenant_usage.h"
#include "documents/write_pace.h"

#include <velmorant/store/access_rules.h>
#include <velmorant/store/document_store.h>

#include <functional>
#include <memory>
#include <vector>

namespace velmorant::server {

class StoreService {
public:
    StoreService(std::unique_ptr<store::StorageEngine> engine, store::AccessRules rules,
                 store::Clock clock = store::systemClock());

    store::DocumentStore& store() { return store_; }
    const store::AccessRules& rules() const { return rules_; }
    store::DocumentReader& reader() { return store_.engine(); }

    // A client's commit, each write decided by the rules for that caller, then by what the
    // tenants it grows may store (limitStoredBytes), then by the caller's pace (paceWrites).
    store::CommitResult commitAs(const store::Auth& auth, const store::CommitRequest& request);
    // The server's own commit (functions, claims, duties): no rules nor allowances apply.
    store::CommitResult commitAsServer(const store::CommitRequest& request);

    // From here on a client's commit that grows a tenant past its allowance, or while the disk is
    // below its floor, is refused (resource-exhausted). Before it, nothing is refused for size.
    void limitStoredBytes(StoredBytesLimits limits, TenantUsage::FreeDisk freeDisk, TenantUsage::FileBytes fileBytes);
    // From here on a client's commit is paced per account (WritePace). Before it, none is.
    void paceWrites(WritePaceLimits limits) { pace_ = std::make_unique<WritePace>(limits); }
    // What tenants store; none before limitStoredBytes.
    TenantUsage* tenantUsage() { return usage_.get(); }

    // The live targets of every listen socket: each commit, once durable and in commit order, is
    // told to the targets it concerns.
    ListenIndex& listeners() { return listeners_; }
    // The query results the listen targets share.
    LiveQueries& liveQueries() { return liveQueries_; }
    // The number of the commit whose changes the listeners are being told of (0: none).
    std::uint64_t publishing() const { return publishing_; }

    // Times each commit's fan-out from here on (none: stop timing). On the I/O thread.
    void setFanOutProbe(FanOutProbe probe) { fanOutProbe_ = std::move(probe); }
    // What a listen socket's frame holds until written: the fan-out being timed, if any.
    std::shared_ptr<void> fanOutHold();

private:
    store::CommitResult commit(const store::CommitRequest& request, const store::WriteCheck& check);
    store::CommitResult publish(store::CommitResult result, std::shared_ptr<FanOutTrace> trace);

    store::DocumentStore store_;
    store::AccessRules rules_;
    ListenIndex listeners_;
    LiveQueries liveQueries_;
    std::uint64_t published_ = 0;
    std::uint64_t publishing_ = 0;
    FanOutProbe fanOutProbe_;
    std::shared_ptr<FanOutTrace> fanOut_;  // the commit whose changes are going out, when timed
    std::unique_ptr<TenantUsage> usage_;
    std::unique_ptr<WritePace> pace_;
};

}  // namespace velmorant::server
