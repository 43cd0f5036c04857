#pragma once
#include "velmorant/store/storage_engine.h"
#include "velmorant/store/store_error.h"
#include "velmorant/store/write.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace velmorant::store {

using Clock = std::function<Timestamp()>;
Clock systemClock();

// Decides one write of a commit from the document before and after it; the reader sees the
// commit's earlier writes (gets and boundedQuery). Returning false fails the whole commit with
// "permission-denied"; a check refuses with a code of its own by throwing it (refuseWrite).
using WriteCheck = std::function<bool(const ResourcePath& path, const std::optional<Document>& before,
                                      const std::optional<Document>& after, DocumentReader& reader)>;

// Fails the commit being checked with `code` ("failed-precondition" for a full slot, say), a
// sentence for the log and the caller, and the reason code the caller's app words (none: empty).
[[noreturn]] void refuseWrite(ErrorCode code, const std::string& message, const std::string& reason = {});

// Runs inside every commit that changed documents, before it becomes durable: whatever it puts
// into the transaction becomes durable, or is rolled back, together with the commit's own writes.
using CommitHook = std::function<void(const CommitResult& result, WriteTransaction& transaction)>;

// Commits a request for the server's own duties. The service passes one that also tells its live
// listeners; none means straight to the store.
using Committer = std::function<CommitResult(const CommitRequest& request)>;

// Every this many commits that leave an applied-write mark, one transaction of their own takes
// away up to expiredMarksPerSweep marks older than the mark lifetime: more than the marks made
// meanwhile, so the marks stay as many as the commits of one lifetime.
inline constexpr std::size_t appliedMarksPerSweep = 64;
inline constexpr std::size_t expiredMarksPerSweep = 256;

// The document store: gets, queries and atomic commits over a storage engine. Commit times
// rise strictly, also across restarts, and serve as document versions. Belongs to one thread.
class DocumentStore {
public:
    explicit DocumentStore(std::unique_ptr<StorageEngine> engine, Clock clock = systemClock());

    std::optional<Document> get(const ResourcePath& path);
    std::vector<Document> runQuery(const Query& query);

    // Applies every write or none. Fails with "invalid-argument" for a malformed request,
    // "aborted" when a read document changed, "not-found", "already-exists" or
    // "failed-precondition" for a precondition, "permission-denied" when the check refuses.
    CommitResult commit(const CommitRequest& request, const WriteCheck& check = {});

    StorageEngine& engine() { return *engine_; }

    // One hook at a time; an empty one removes it.
    void setCommitHook(CommitHook hook) { commitHook_ = std::move(hook); }
    // The store's clock, which also stamps commits.
    Timestamp now() const { return clock_(); }
    // How long the store remembers a commit's writeId, so that the same commit sent again within
    // it is not applied twice (30 days unless told otherwise).
    void setAppliedMarkLifetime(std::int64_t micros) { appliedMarkLifetimeMicros_ = micros; }
    // Takes away up to expiredMarksPerSweep marks that outlived the lifetime; gives how many.
    // Commits call it every appliedMarksPerSweep marks.
    std::size_t forgetExpiredMarks();

private:
    Timestamp nextCommitTime();

    std::unique_ptr<StorageEngine> engine_;
    Clock clock_;
    Timestamp lastCommit_;
    CommitHook commitHook_;
    std::int64_t appliedMarkLifetimeMicros_ = std::int64_t(30) * 24 * 60 * 60 * 1'000'000;
    std::size_t marksSinceSweep_ = 0;
};

}  // namespace velmorant::store
